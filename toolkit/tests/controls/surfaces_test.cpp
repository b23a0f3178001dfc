// List tiles, cards and progress indicators: heights that follow the content, taps, and the
// indicators' animation on the fake clock.
#include <gtest/gtest.h>

#include <cstring>

#include "controls_fixture.h"

namespace toolkit::controls_test {
namespace {

// Tile height comes from the content: title only gives 56, a one-line subtitle gives 72, and a
// wrapping subtitle gives more. A disabled tile ignores taps even with onTap set.
TEST(ListTile, HeightFollowsItsLinesAndTapsReachOnTap) {
  WidgetTester tester;
  ControlsApp app;
  int taps = 0;
  // The text is long enough to wrap several times in a 300-wide tile.
  const std::string longText =
      "A subtitle long enough to wrap over several lines in a narrow tile, so the row must grow "
      "to hold all of it instead of cutting it off";
  tester.pumpWidget(app.app({make<SizedBox>(
      {.width = 300,
       .child = make<Column>(
           {.children = {
                make<ListTile>({.key = valueKey("one"), .title = make<Text>({.data = "One"})}),
                make<ListTile>({.key = valueKey("two"),
                                .title = make<Text>({.data = "Two"}),
                                .subtitle = make<Text>({.data = "short"})}),
                make<ListTile>({.key = valueKey("long"),
                                .leading = make<Icon>({.icon = Icons::info}),
                                .title = make<Text>({.data = "Long"}),
                                .subtitle = make<Text>({.data = longText}),
                                .onTap = [&] { ++taps; }}),
                make<ListTile>({.key = valueKey("off"),
                                .title = make<Text>({.data = "Off"}),
                                .enabled = false,
                                .onTap = [&] { ++taps; }})}})})}));
  EXPECT_EQ(find::byKey(valueKey("one")).rect().height(), 56);
  EXPECT_EQ(find::byKey(valueKey("two")).rect().height(), 72);
  EXPECT_GT(find::byKey(valueKey("long")).rect().height(), 72);
  // "cutting" comes from the text's end. Finding its centre inside the tile shows the row grew to
  // hold the wrapped lines instead of clipping them.
  EXPECT_TRUE(
      find::byKey(valueKey("long")).rect().contains(find::textContaining("cutting").center()));

  // Both taps go in before one pump. Only the enabled tile counts, so taps is 1.
  tester.tap(find::text("Long"));
  tester.tap(find::text("Off"));
  tester.pump();
  EXPECT_EQ(taps, 1);
}

// A margin of 10 around a 100 by 50 child gives 100 + 2 × 10 = 120 by 50 + 2 × 10 = 70. The child
// starts 10 in from each side.
TEST(Card, KeepsItsMarginAroundTheChild) {
  WidgetTester tester;
  ControlsApp app;
  tester.pumpWidget(app.app({make<Card>(
      {.key = valueKey("card"),
       .margin = EdgeInsets::all(10),
       .child = make<SizedBox>({.key = valueKey("in"), .width = 100, .height = 50})})}));
  const Rect card = find::byKey(valueKey("card")).rect();
  const Rect in = find::byKey(valueKey("in")).rect();
  EXPECT_EQ(card.size(), (Size{120, 70}));
  EXPECT_EQ(in.topLeft(), (card.topLeft() + Offset{10, 10}));
}

// With no value the indicator animates, so frames at 100 ms and at 400 ms must differ somewhere.
TEST(ProgressIndicator, SpinsWithoutAValue) {
  WidgetTester tester;
  ControlsApp app;
  tester.pumpWidget(app.app({make<CircularProgressIndicator>(
      {.key = valueKey("spin"), .color = colors::red, .size = 40})}));
  EXPECT_EQ(find::byKey(valueKey("spin")).rect().size(), (Size{40, 40}));
  tester.pump(100ms);
  // The first frame is cloned, so the comparison holds two separate frames rather than one
  // reference read twice.
  const Bitmap first = tester.frame().clone();
  tester.pump(300ms);
  const Bitmap& second = tester.frame();
  // stride × height bytes covers the whole bitmap, row padding included. Any differing byte counts
  // as change.
  EXPECT_NE(0, std::memcmp(first.data(), second.data(), size_t(first.stride()) * first.height()));
}

TEST(ProgressIndicator, RestsWithAValue) {
  // A determinate indicator asks for no frames: the tree settles.
  WidgetTester still;
  ControlsApp app;
  still.pumpWidget(app.app(
      {make<CircularProgressIndicator>({.value = 0.5}),
       make<SizedBox>({.width = 100, .child = make<LinearProgressIndicator>({.value = 0.5})})}));
  // Both indicators have a value of 0.5. Settling within 2 shows neither keeps scheduling frames,
  // which a running animation would.
  EXPECT_LE(still.pumpAndSettle(), 2);
}

}  // namespace
}  // namespace toolkit::controls_test
