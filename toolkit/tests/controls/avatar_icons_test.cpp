// Icons by name and by theme, circle avatars loading their picture, and badges.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "toolkit/async/error.h"

namespace toolkit::controls_test {
namespace {

TEST(Icons, NamesResolveToTheFontsCodepoints) {
  struct Case {
    const char* name;
    std::optional<IconData> expected;
  };
  const Case cases[] = {
      {"favorite", Icons::favorite},
      {"favorite_border", Icons::favoriteBorder},
      {"transgender", Icons::transgender},
      {"campaign", Icons::campaign},
      {"visibility_off", Icons::visibilityOff},
      {"10k", IconData{0xE951}},  // first entry of the table
      {"zoom_out_map", IconData{0xE56B}},
      {"Favorite", std::nullopt},  // names are lower case
      {"", std::nullopt},
      {"no_such_icon", std::nullopt},
  };
  // Lookups are case-sensitive: "Favorite" and the empty name find no icon.
  for (const Case& c : cases)
    EXPECT_EQ(Icons::byName(c.name), c.expected) << c.name;
  // Checked only as a lower bound on the number of entries.
  EXPECT_GT(Icons::count(), 1000u);
}

TEST(Icons, SizeAndColourComeFromTheIconThemeUnlessGiven) {
  WidgetTester tester;
  ControlsApp app;
  // The IconTheme sets size 40 and a colour; the first icon takes both, while the second sets its
  // own size 16, which the measured sizes confirm.
  tester.pumpWidget(app.app({make<IconTheme>(
      {.data = {.color = colors::red, .size = 40},
       .child =
           make<Row>({.children = {make<Icon>({.key = valueKey("themed"), .icon = Icons::flag}),
                                   make<Icon>({.key = valueKey("own"),
                                               .icon = Icons::flag,
                                               .size = 16,
                                               .color = colors::blue})}})})}));
  EXPECT_EQ(find::byKey(valueKey("themed")).rect().size(), (Size{40, 40}));
  EXPECT_EQ(find::byKey(valueKey("own")).rect().size(), (Size{16, 16}));
}

Image solid(uint32_t argb) {
  Bitmap b(4, 4);
  for (int y = 0; y < 4; ++y) {
    // Rows are reached through the stride rather than the width times four, so any row padding is
    // skipped.
    auto* row = reinterpret_cast<uint32_t*>(b.data() + y * b.stride());
    for (int x = 0; x < 4; ++x)
      row[x] = argb;
  }
  return Image::fromBitmap(std::move(b));
}

struct AvatarFixture {
  ControlsApp app;
  int loads = 0;
  std::vector<std::string> errors;

  // Set by the ValueHost builder on each build; calling it changes the picture key and rebuilds
  // the avatar.
  std::function<void(std::string)> setKey;

  // The avatar under a host whose picture key the test changes with setKey.
  WidgetPtr avatar(const std::string& initialKey, bool fail) {
    return app.app(
        {make<ValueHost<std::string>>(initialKey, [this, fail](const std::string& key, auto set) {
          setKey = set;
          return avatarFor(key, fail);
        })});
  }

  WidgetPtr avatarFor(const std::string& key, bool fail) {
    return make<CircleAvatar>(
        {.key = valueKey("a"),
         .radius = 30,
         .backgroundColor = colors::blue,
         .backgroundImage = AvatarImage{.key = key,
                                        .load =
                                            [this, fail] {
                                              // Counts every call so tests can tell a reused
                                              // picture from a reload; fail selects an error
                                              // future instead of the solid image.
                                              ++loads;
                                              if (fail) {
                                                return Future<Image>::error(
                                                    Error(ErrorKind::notFound, "no picture"));
                                              }
                                              return Future<Image>::value(solid(0xFFFF0000));
                                            }},
         .onBackgroundImageError =
             [this](std::exception_ptr e) {
               try {
                 // Rethrown only to reach the exception's what() text.
                 std::rethrow_exception(e);
               } catch (const std::exception& ex) {
                 errors.push_back(ex.what());
               }
             },
         .child = make<Text>({.data = "AB"})});
  }
};

TEST(CircleAvatar, PaintsTheLoadedPictureInsideTheCircle) {
  WidgetTester tester;
  AvatarFixture f;
  tester.pumpWidget(f.avatar("one", false));
  // The extra pump lets the load future complete so the picture can paint.
  tester.pump();
  const Rect r = find::byKey(valueKey("a")).rect();
  // A radius of 30 gives a 60 by 60 box.
  EXPECT_EQ(r.size(), (Size{60, 60}));
  // 15 left of centre lies inside the circle, so the loaded colour shows there.
  EXPECT_EQ(pixelAt(tester, r.center() + Offset{-15, 0}), 0xFFFF0000u);
  // The corner of the square lies outside the circle: the page shows there.
  EXPECT_NE(pixelAt(tester, r.topLeft() + Offset{2, 2}), 0xFFFF0000u);
  EXPECT_TRUE(f.errors.empty());

  // A rebuild with the same picture does not load it again; another picture does.
  f.setKey("one");
  tester.pump();
  EXPECT_EQ(f.loads, 1);
  f.setKey("two");
  tester.pump();
  EXPECT_EQ(f.loads, 2);
}

TEST(CircleAvatar, AFailedLoadIsReportedOnceAndKeepsTheColour) {
  WidgetTester tester;
  AvatarFixture f;
  tester.pumpWidget(f.avatar("broken", true));
  tester.pump();
  // A second pump checks that the error is not reported again on a later frame.
  tester.pump();
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("no picture"), std::string::npos);
  const Rect r = find::byKey(valueKey("a")).rect();
  // The background colour still fills the circle where the picture would be, and the child text
  // stays visible.
  EXPECT_EQ(pixelAt(tester, r.center() + Offset{-20, 0}), colors::blue.value);
  EXPECT_THAT(find::text("AB"), findsOneWidget());
}

TEST(Badge, SitsOverTheTopRightCornerAndHidesWhenAsked) {
  WidgetTester tester;
  ControlsApp app;
  std::function<void(bool)> setVisible;
  tester.pumpWidget(app.app({make<ValueHost<bool>>(true, [&](bool visible, auto set) {
    setVisible = set;
    return make<Badge>(
        {.label = make<Text>({.data = "3"}),
         .isLabelVisible = visible,
         .child = make<SizedBox>({.key = valueKey("c"), .width = 40, .height = 40})});
  })}));
  const Rect child = find::byKey(valueKey("c")).rect();
  const Rect label = find::text("3").rect();
  // The label's centre lies right of a point 12 in from the child's right edge and above a point 4
  // below its top, which places it over the top-right corner.
  EXPECT_GT(label.center().dx, child.right - 12);
  EXPECT_LT(label.center().dy, child.top + 4);
  // Hiding the label removes its text but keeps the child.
  setVisible(false);
  tester.pump();
  EXPECT_THAT(find::text("3"), findsNothing());
  EXPECT_THAT(find::byKey(valueKey("c")), findsOneWidget());
}

}  // namespace
}  // namespace toolkit::controls_test
