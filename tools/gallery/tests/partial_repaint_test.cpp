// Frames that repaint only what changed against a whole repaint of the same screen: a tap
// that changes one card, wheel steps, animation frames and a change of theme, on a people
// screen (app bar, a grid of photo cards, bottom bar) at pixel ratios 1, 1.5 and 2.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>

#include "gallery_harness.h"
#include "photo_card.h"
#include "toolkit/controls/controls.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/scrolling/scrolling.h"
#include "toolkit/shell/shell.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets.h"

namespace gallery {
namespace {

using namespace toolkit;
using namespace std::chrono_literals;

// The wheel events in this file are sent at (260, 220), a point inside this window.
constexpr Size kWindow{520, 430};

// A people screen: a tap on a card marks it (its shadow rises and its badge changes), the
// switch in the app bar animates, the grid scrolls under a scrollbar.
class PeopleScreen final : public StatefulWidget {
 public:
  PeopleScreen() : StatefulWidget(nullptr) {}
  std::unique_ptr<StateBase> createState() const override;
};

class PeopleScreenState final : public State<PeopleScreen> {
 public:
  // Reads the theme on every build, so a change of brightness rebuilds every card with the new
  // scheme colours.
  WidgetPtr build(BuildContext& context) override {
    const ThemeData& theme = Theme::of(context);
    return make<Scaffold>({
        .appBar = make<AppBar>({
            .title = make<Text>({.data = "Nearby"}),
            .actions = {make<Switch>(
                            {.key = valueKey("online"),
                             .value = online_,
                             .onChanged = [this](bool v) { setState([&] { online_ = v; }); }}),
                        make<Padding>({.padding = EdgeInsets::all(12),
                                       .child = make<CircularProgressIndicator>({.size = 24})})},
        }),
        .body =
            make<GridView>(
                {
                    .padding = EdgeInsets::all(10.5),
                    .crossAxisCount = 3,
                    .childAspectRatio = 0.83,
                    .mainAxisSpacing = 9.25,
                    .crossAxisSpacing = 9.25,
                    .itemCount = 30,
                    .itemBuilder =
                        [this, &theme](BuildContext&, int i) {
                          // marked_ starts at -1, so no card matches until one is tapped. Tapping
                          // another card moves the mark, which changes two cards in one frame.
                          const bool marked = i == marked_;
                          return make<GestureDetector>({
                              .key = valueKey("card " + std::to_string(i)),
                              .onTap = [this, i] { setState([&] { marked_ = i; }); },
                              .child =
                                  photoCard({.photoHeight = 92.5,
                                             .radius = 13,
                                             .elevation = marked ? 8.0 : 2.0,
                                             .surface = theme.colorScheme.surface,
                                             .titleColor = theme.colorScheme.onSurface,
                                             .subtitleColor = theme.colorScheme.secondary,
                                             .titleSize = 14,
                                             .subtitleSize = 11.5,
                                             .title = "Person " + std::to_string(i),
                                             .subtitle = std::to_string(i % 9 + 1) + " km away",
                                             .photo = photos_[size_t(i % 3)],
                                             .badge = marked ? "★ liked" : "● online"}),
                          });
                        },
                }),
        .bottomNavigationBar = make<BottomNavigationBar>({
            .items = {{.icon = make<Icon>({.icon = Icons::home}), .label = "Home"},
                      {.icon = make<Icon>({.icon = Icons::chat}), .label = "Chats"},
                      {.icon = make<Icon>({.icon = Icons::person}), .label = "Me"}},
        }),
    });
  }

 private:
  // The three photos are painted once for each state, and the 30 cards share them through i % 3.
  std::vector<Image> photos_{samplePhoto(0), samplePhoto(1), samplePhoto(2)};
  int marked_ = -1;
  bool online_ = false;
};

std::unique_ptr<StateBase> PeopleScreen::createState() const {
  return std::make_unique<PeopleScreenState>();
}

// Both themes are given, so the theme the App uses follows the engine's brightness, which
// AThemeChange switches.
WidgetPtr app() {
  return make<App>(
      {.theme = ThemeData::light(), .darkTheme = ThemeData::dark(), .home = make<PeopleScreen>()});
}

// The tester's frame against the same screen painted whole into a new bitmap.
void expectSameAsWhole(WidgetTester& tester, const std::string& after) {
  // Compares the frame the engine painted in pieces with the same screen painted whole. Any pixel
  // that differs, by any amount, fails.
  const BitmapDiff diff = tester.engine().differenceFromWhole();
  // Stops the test when the sizes differ, because a pixel count would mean nothing then.
  ASSERT_TRUE(diff.sameSize) << after;
  EXPECT_EQ(diff.differingPixels, 0)
      << after << ": largest channel difference " << diff.maxChannelDelta << ", first at "
      << diff.firstX << "," << diff.firstY;
}

void wheel(WidgetTester& tester, double dy) {
  // A scroll event at a fixed point, then exactly one frame, so that each step is checked on its
  // own frame.
  tester.sendPointer(
      {.kind = PointerEventKind::scroll, .position = {260, 220}, .scrollDelta = {0, dy}});
  tester.pump();
}

using Case = std::tuple<Brightness, int>;  // brightness, pixel ratio in percent

class PartialRepaint : public ::testing::TestWithParam<Case> {
 protected:
  // Built from the parameters: brightness, the en_US locale and the ratio as percent / 100, so 150
  // gives 1.5.
  WidgetTester tester{gallery_common::windowOptions(
      kWindow, std::get<0>(GetParam()), {{"en", "US"}}, std::get<1>(GetParam()) / 100.0)};
  void SetUp() override {
    // The spinner never settles, so a settle would not end; SetUp paints three 16 ms frames and
    // stops.
    tester.pumpWidget(app());
    // The spinner keeps asking for frames: a few frames, not a settle.
    for (int i = 0; i < 3; ++i)
      tester.pump(16ms);
  }
  // Runs after every case, so errors reported during any test fail that test.
  void TearDown() override { EXPECT_TRUE(tester.takeErrors().empty()); }
};

TEST_P(PartialRepaint, ATapThatChangesOneCard) {
  // The second tap marks card 2 and unmarks card 4, so two separate regions of the grid repaint.
  tester.tap(find::byKey(valueKey("card 4")));
  tester.pump();
  expectSameAsWhole(tester, "a tap on a card");
  tester.tap(find::byKey(valueKey("card 2")));
  tester.pump();
  expectSameAsWhole(tester, "a tap on another card");
}

TEST_P(PartialRepaint, WheelSteps) {
  // The steps mix fractional and negative offsets with one large jump of 400, so scroll positions
  // fall off the pixel grid and whole rows scroll in.
  const double steps[] = {100, 37.3, -61.7, 400};
  for (double dy : steps) {
    wheel(tester, dy);
    expectSameAsWhole(tester, "a wheel step of " + std::to_string(dy));
  }
}

TEST_P(PartialRepaint, AnimationFrames) {
  // The switch's thumb glides and the spinner turns.
  tester.tap(find::byKey(valueKey("online")));
  for (int i = 0; i < 4; ++i) {
    // The first pump is made at zero elapsed time, before the glide has moved; the next three each
    // advance 16 ms.
    tester.pump(i == 0 ? 0ms : 16ms);
    expectSameAsWhole(tester, "frame " + std::to_string(i) + " of the switch's glide");
  }
}

TEST_P(PartialRepaint, AThemeChange) {
  // Switches to the brightness the tester was not built with, so both directions are covered
  // across the parameters.
  const Brightness other =
      std::get<0>(GetParam()) == Brightness::light ? Brightness::dark : Brightness::light;
  tester.engine().setBrightness(other);
  tester.pump();
  expectSameAsWhole(tester, "the other theme");
}

// Gives names such as dark_150 in the test list.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  const auto [brightness, percent] = info.param;
  return std::string(brightness == Brightness::dark ? "dark" : "light") + "_" +
         std::to_string(percent);
}

// Two brightnesses times three ratios make six instances of each test, 24 runs in all.
INSTANTIATE_TEST_SUITE_P(Screens, PartialRepaint,
                         ::testing::Combine(::testing::Values(Brightness::light, Brightness::dark),
                                            ::testing::Values(100, 150, 200)),
                         caseName);

}  // namespace
}  // namespace gallery
