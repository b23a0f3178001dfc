// Shared-element flights: a picture marked on two pages flies between its places when one page
// replaces the other on view, and lands where the new page shows it.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/shell/hero.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/stack.h"

namespace toolkit {
namespace {

using namespace shell_test;

constexpr Color kThumbColour{0xFFE53935};
constexpr Color kFullColour{0xFF1E88E5};

// A page with one hero of `tag` in a coloured box at `rect`.
WidgetPtr heroPage(const std::string& tag, Rect rect, Color colour) {
  return make<Stack>({.children = {make<Positioned>({
                          .left = rect.left,
                          .top = rect.top,
                          .width = rect.width(),
                          .height = rect.height(),
                          .child = make<Hero>({
                              .tag = tag,
                              .child = make<Container>({.color = colour}),
                          }),
                      })}});
}

class HeroTest : public ::testing::Test {
 protected:
  const Rect thumb = Rect::fromLTWH(10, 10, 40, 40);
  const Rect full = Rect::fromLTWH(100, 200, 200, 200);

  void SetUp() override {
    tester.pumpWidget(shell.app(heroPage("pic", thumb, kThumbColour)));
    tester.pumpAndSettle();
  }
  void pushFull(const std::string& tag) {
    shell.nav().push(makePageRoute(
        [this, tag](BuildContext&) { return heroPage(tag, full, kFullColour); }, "full"));
  }
  Color at(Offset p) { return tester.frame().colorAt(int(p.dx), int(p.dy)); }

  WidgetTester tester;
  ShellApp shell;
};

TEST_F(HeroTest, ThePictureFliesFromTheThumbnailToThePageAndBack) {
  pushFull("pic");
  tester.pump();
  // The page's own copy stays hidden from its first frame; then the picture starts out from
  // where the thumbnail was.
  EXPECT_NE(at(full.center()), kFullColour);
  tester.pump(16ms);
  EXPECT_EQ(at(thumb.center()), kThumbColour);
  EXPECT_NE(at(full.center()), kFullColour);

  // Half-way in time (ease in and out is half-way in place too).
  tester.pump(kHeroFlightDuration / 2);
  const Rect middle{55, 105, 175, 225};
  EXPECT_EQ(at(middle.center()), kThumbColour);
  EXPECT_NE(at(thumb.center()), kThumbColour);
  EXPECT_NE(at(full.center()), kFullColour);

  tester.pumpAndSettle();
  EXPECT_EQ(at(full.center()), kFullColour);
  EXPECT_NE(at(middle.center()), kThumbColour);

  // Back: the full picture flies home into the thumbnail's place.
  shell.nav().pop();
  tester.pump();
  tester.pump(16ms);
  tester.pump(kHeroFlightDuration / 2);
  EXPECT_EQ(at(middle.center()), kFullColour);
  EXPECT_NE(at(thumb.center()), kThumbColour);
  tester.pumpAndSettle();
  EXPECT_EQ(at(thumb.center()), kThumbColour);
  EXPECT_NE(at(middle.center()), kFullColour);
  EXPECT_TRUE(tester.takeErrors().empty());
}

TEST_F(HeroTest, NoFlightWithoutAPartnerOrForADialog) {
  // Another tag: the page simply shows.
  pushFull("other");
  tester.pump();
  EXPECT_EQ(at(full.center()), kFullColour);
  shell.nav().pop();
  tester.pumpAndSettle();

  // A dialog over the page leaves the page on view: closing it shows the thumbnail at once.
  showDialog(shell.navigator, {.builder = dialogWith("Hello")});
  tester.pumpAndSettle();
  shell.nav().pop();
  tester.pump();
  EXPECT_EQ(at(thumb.center()), kThumbColour);
  EXPECT_TRUE(tester.takeErrors().empty());
}

}  // namespace
}  // namespace toolkit
