// Scaffold layout and the bars' colours and taps.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/widgets/widgets/container.h"

namespace toolkit {
namespace {

using namespace shell_test;

// The body is a 10x10 box. Normally it starts at the app bar's bottom edge, 56 here. With
// extendBodyBehindAppBar it starts at the window's top, 0.
TEST(ScaffoldTest, BodyGoesBehindTheAppBarOnlyWhenAsked) {
  for (bool extend : {false, true}) {
    WidgetTester tester;
    tester.pumpWidget(make<Scaffold>({
        .appBar = make<AppBar>({.title = label("Title"), .backgroundColor = colors::transparent}),
        .body = make<SizedBox>({.key = valueKey("body"), .width = 10, .height = 10}),
        .extendBodyBehindAppBar = extend,
    }));
    const Rect body = find::byKey(valueKey("body")).rect();
    EXPECT_DOUBLE_EQ(body.top, extend ? 0 : 56) << "extend " << extend;
  }
}

// The colour the app bar is painted with, read from its decoration.
Color appBarBackground() {
  // Takes the first Container under the AppBar and dereferences its decoration and colour, so that
  // Container must carry both.
  const Finder box =
      find::descendant({.of = find::byType<AppBar>(), .matching = find::byType<Container>()})
          .first();
  return *box.widget<Container>().props.decoration->color;
}

TEST(ScaffoldTest, AppBarColourComesFromItsPropsThenTheThemeThenTheScheme) {
  struct Case {
    std::optional<Color> own;
    std::optional<Color> themed;
    Color expected;
  };
  ThemeData base = ThemeData::light();
  // The cases run from highest to lowest priority. The app bar's own colour beats the theme's, the
  // theme's beats the scheme, and with neither set the light scheme's surface is used.
  const std::vector<Case> cases = {
      {Color(0xFF111111), Color(0xFF222222), Color(0xFF111111)},
      {std::nullopt, Color(0xFF222222), Color(0xFF222222)},
      {std::nullopt, std::nullopt, base.colorScheme.surface},
  };
  for (const auto& c : cases) {
    // Each case starts from a copy of `base`, so one case's themed colour cannot carry into the
    // next.
    ThemeData theme = base;
    theme.appBarTheme.backgroundColor = c.themed;
    WidgetTester tester;
    tester.pumpWidget(make<Theme>({
        .data = theme,
        .child = make<AppBar>({.title = label("T"), .backgroundColor = c.own}),
    }));
    EXPECT_EQ(appBarBackground(), c.expected);
  }
}

TEST(ScaffoldTest, BottomNavigationBarReportsTheTappedItemAndMarksTheCurrentOne) {
  WidgetTester tester;
  std::vector<int> taps;
  ThemeData theme = ThemeData::light();
  tester.pumpWidget(make<Theme>({
      .data = theme,
      .child = make<Scaffold>({
          .body = label("body"),
          .bottomNavigationBar = make<BottomNavigationBar>({
              .items = {{.label = "Discover"}, {.label = "Chats"}, {.label = "Profile"}},
              .currentIndex = 1,
              .onTap = [&](int i) { taps.push_back(i); },
          }),
      }),
  }));
  // Items share the width equally.
  EXPECT_NEAR(find::text("Chats").center().dx, 400, 1);
  // Profile is index 2 and Chats index 1, so the taps arrive as {2, 1}. The current item reports a
  // tap too.
  tester.tap(find::text("Profile"));
  tester.tap(find::text("Chats"));
  EXPECT_EQ(taps, (std::vector<int>{2, 1}));
  // Reads the DefaultTextStyle in effect where the label is built. Only the current item, Chats at
  // index 1, gets the scheme's primary colour.
  auto colorOf = [](const std::string& label) {
    BuildContext& c = find::text(label).single();
    return DefaultTextStyle::of(c).style.color;
  };
  EXPECT_EQ(colorOf("Chats"), theme.colorScheme.primary);
  EXPECT_NE(colorOf("Discover"), theme.colorScheme.primary);
}

}  // namespace
}  // namespace toolkit
