// Renders the scroll views in light and dark to PNG (under <build>/scrolling-out) so that they
// can be looked at: a reversed chat-like list, a grid, and a pull in progress and refreshing.
#include <gtest/gtest.h>

#include <filesystem>

#include "scroll_fixture.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/theme.h"

namespace toolkit {
namespace {

// Creates the output directory (a no-op if it already exists) and returns <dir>/<name>.png. For
// example, "lists-dark" becomes <dir>/lists-dark.png.
std::string outPath(const std::string& name) {
  std::filesystem::create_directories(ORVELLA_SCROLLING_OUT_DIR);
  return std::string(ORVELLA_SCROLLING_OUT_DIR) + "/" + name + ".png";
}

// Every third message (0, 3, 6, ...) counts as mine: aligned right, solid blue with white text.
// The others sit left, translucent blue with grey text. Message 0 is marked newest, and in a
// reversed list it sits at the bottom.
WidgetPtr bubble(int i) {
  const bool mine = i % 3 == 0;
  return make<Align>({
      .alignment = mine ? Alignment::centerRight() : Alignment::centerLeft(),
      .child = make<Container>({
          .padding = EdgeInsets::symmetric(12, 8),
          .decoration = BoxDecoration{.color = mine ? Color(0xFF2884DF) : Color(0x332884DF),
                                      .borderRadius = BorderRadius::circular(12)},
          .margin = EdgeInsets::symmetric(10, 4),
          .child = make<Text>({.data = "message " + std::to_string(i) + (i == 0 ? " (newest)" : ""),
                               .style = {.color = mine ? colors::white : Color(0xFF777777)}}),
      }),
  });
}

// Chooses the theme, the theme mode and the background colour from the one brightness, so the
// light and dark renders match throughout.
WidgetPtr galleryApp(Brightness b, WidgetPtr body) {
  return make<App>({.theme = b == Brightness::light ? ThemeData::light() : ThemeData::dark(),
                    .themeMode = b == Brightness::light ? ThemeMode::light : ThemeMode::dark,
                    .home = make<ColoredBox>(
                        {.color = b == Brightness::light ? colors::white : Color(0xFF1D1B20),
                         .child = std::move(body)})});
}

// Runs each test once per brightness. suffix() adds "-light" or "-dark" so the two runs write
// separate files.
class Gallery : public ::testing::TestWithParam<Brightness> {
 protected:
  std::string suffix() const { return GetParam() == Brightness::light ? "-light" : "-dark"; }
};

TEST_P(Gallery, ReversedListAndGrid) {
  WidgetTester t({.surfaceSize = {500, 400}});
  // The left half holds a reversed chat list and the right half a 3-column grid.
  t.pumpWidget(galleryApp(
      GetParam(),
      make<Row>(
          {.children = {
               make<Expanded>({.child = make<ListView>({
                                   .reverse = true,
                                   .itemCount = 40,
                                   .itemBuilder = [](BuildContext&, int i) { return bubble(i); },
                               })}),
               make<Expanded>(
                   {.child = make<GridView>({
                        .padding = EdgeInsets::all(4),
                        .crossAxisCount = 3,
                        .childAspectRatio = 0.6,
                        .mainAxisSpacing = 4,
                        .crossAxisSpacing = 4,
                        .itemCount = 30,
                        .itemBuilder =
                            [](BuildContext&, int i) {
                              // Opacity runs 0.3, 0.4, ... 0.9 and repeats every 7 cells, so
                              // neighbouring cells can be told apart.
                              return make<ColoredBox>(
                                  {.color = Color(0xFF2884DF).withOpacity(0.3 + (i % 7) * 0.1)});
                            },
                    })}),
           }})));
  t.writePng(outPath("lists" + suffix()));
}

// A long list scrolled to its middle: the thin thumb while the wheel turns, and the wide one
// with its track under the mouse.
TEST_P(Gallery, ScrollbarOnALongListMidScroll) {
  WidgetTester t({.surfaceSize = {360, 420}});
  t.pumpWidget(galleryApp(
      GetParam(), make<ListView>({
                      .itemCount = 200,
                      .itemBuilder =
                          [](BuildContext&, int i) {
                            return make<ListTile>({
                                .title = make<Text>({.data = "Contact " + std::to_string(i)}),
                                .subtitle = make<Text>({.data = "Last seen a while ago"}),
                            });
                          },
                  })));
  // 120 notches of 53 px scroll 6360 px, which is well into a 200-row list.
  for (int i = 0; i < 120; ++i)
    scroll_test::wheel(t, {180, 200}, 53);
  t.writePng(outPath("scrollbar-long-list" + suffix()));
  // x = 354 on a 360-wide surface is over the bar, which switches it to the wide thumb with its
  // track.
  scroll_test::hoverAt(t, {354, 200});
  t.writePng(outPath("scrollbar-long-list-hovered" + suffix()));
}

// A chat-like reversed list a little way up from the newest message.
TEST_P(Gallery, ScrollbarOnAReversedChat) {
  WidgetTester t({.surfaceSize = {360, 420}});
  t.pumpWidget(
      galleryApp(GetParam(), make<ListView>({
                                 .reverse = true,
                                 .itemCount = 60,
                                 .itemBuilder = [](BuildContext&, int i) { return bubble(i); },
                             })));
  // On a reversed list a negative delta moves towards older messages: 8 × 53 = 424 px up from the
  // newest.
  for (int i = 0; i < 8; ++i)
    scroll_test::wheel(t, {180, 200}, -53);
  t.writePng(outPath("scrollbar-chat" + suffix()));
}

TEST_P(Gallery, PullToRefresh) {
  WidgetTester t({.surfaceSize = {300, 300}});
  // The refresh stays running until this completer completes, so the second image shows the
  // refreshing state.
  Completer<void> pending;
  t.pumpWidget(galleryApp(
      GetParam(), make<RefreshIndicator>({
                      .onRefresh = [&] { return pending.future(); },
                      .color = Color(0xFF2884DF),
                      .child = make<ListView>({
                          .itemCount = 3,
                          .itemBuilder = [](BuildContext&, int i) { return scroll_test::item(i); },
                      }),
                  })));
  // Five 12 px moves, one per 16 ms frame, pull 60 px, and the first image is taken mid-pull.
  auto g = t.startGesture({150, 50});
  for (int i = 0; i < 5; ++i) {
    g.moveBy({0, 12});
    t.pump(16ms);
  }
  t.writePng(outPath("refresh-pulling" + suffix()));
  // Another 100 px brings the pull to 160 px before release. The 300 ms pump lets the indicator
  // settle before the second image.
  for (int i = 0; i < 5; ++i) {
    g.moveBy({0, 20});
    t.pump(16ms);
  }
  g.up();
  t.pump(300ms);
  t.writePng(outPath("refresh-refreshing" + suffix()));
  // Completing the refresh and pumping once lets the indicator finish before the test ends.
  pending.complete();
  t.pump();
}

// Creates the light and the dark instance of each Gallery test.
INSTANTIATE_TEST_SUITE_P(Themes, Gallery, ::testing::Values(Brightness::light, Brightness::dark));

}  // namespace
}  // namespace toolkit
