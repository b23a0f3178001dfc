// Lists: lazy building, wheel and drag scrolling, ends, reversed lists, separators, keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scroll_fixture.h"

namespace toolkit {
namespace {

using namespace scroll_test;

TEST(ListView, BuildsOnlyTheItemsInViewAndTheCacheExtent) {
  WidgetTester t;
  // The rects below show 50 px rows across an 800×600 surface.
  t.pumpWidget(list(nullptr, 10000));
  EXPECT_THAT(itemFinder(0), findsOneWidget());
  EXPECT_EQ(itemFinder(0).rect(), Rect::fromLTWH(0, 0, 800, 50));
  EXPECT_EQ(itemFinder(11).rect(), Rect::fromLTWH(0, 550, 800, 50));
  // 600 px of view plus 250 px of cache: items 0..16, and nothing beyond.
  EXPECT_THAT(itemFinder(16), findsOneWidget());
  EXPECT_THAT(itemFinder(20), findsNothing());
  // 17 matches rows 0..16 exactly, so no other row was built.
  EXPECT_THAT(find::byType<SizedBox>(), findsNWidgets(17));
}

TEST(ListView, WheelStepsMoveByTheirDeltaAndStopAtBothEnds) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 30));
  // 53 px down: row 1, which starts at 50, now starts at −3.
  wheel(t, kMiddle, 53);
  EXPECT_EQ(controller->offset(), 53);
  EXPECT_EQ(itemFinder(1).rect().top, 50 - 53);
  // −200 from 53 would go below 0 and is clamped to 0.
  wheel(t, kMiddle, -200);
  EXPECT_EQ(controller->offset(), 0);
  // 40 × 53 = 2120 px, more than the 900 px maximum (30 × 50 − 600), so the offset stops at 900.
  for (int i = 0; i < 40; ++i)
    wheel(t, kMiddle, 53);
  EXPECT_EQ(controller->offset(), 30 * 50 - 600);
  EXPECT_EQ(controller->position().maxScrollExtent(), 30 * 50 - 600);
  EXPECT_FALSE(controller->position().outOfRange());
  EXPECT_EQ(itemFinder(29).rect().bottom, 600);
}

TEST(ListView, DragMovesTheContentWithThePointer) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 100));
  t.dragFrom(kMiddle, {0, -200});
  t.pump();
  // The slop before a drag is recognised counts too: the content follows the pointer exactly.
  EXPECT_EQ(controller->offset(), 200);
  // Dragging 500 px down from 200 would go past the top and clamps at 0.
  t.dragFrom(kMiddle, {0, 500});
  t.pump();
  EXPECT_EQ(controller->offset(), 0);
}

TEST(ListView, TapsStillReachItemsInsideTheList) {
  int tapped = -1;
  WidgetTester t;
  t.pumpWidget(make<ListView>({
      .itemCount = 50,
      .itemBuilder =
          [&](BuildContext&, int i) {
            // i is captured by value because the callback runs long after the builder returns.
            // tapped is captured by reference so the test sees the write.
            return make<GestureDetector>({.onTap = [&tapped, i] { tapped = i; }, .child = item(i)});
          },
  }));
  // After a 120 px scroll, row 5 sits at 130..180. The tap finds it there, so hit testing follows
  // the scroll.
  wheel(t, kMiddle, 120);
  t.tap(itemFinder(5));
  EXPECT_EQ(tapped, 5);
}

TEST(ListView, ListenerSeesTheExactMaxScrollExtentAtTheEnd) {
  // Items of varying heights: the extent is estimated until the last item is laid out, so the
  // listener must see the measured one by the time the offset reaches it.
  auto height = [](int i) { return 40.0 + (i % 3) * 25; };
  double exact = 0;
  for (int i = 0; i < 200; ++i)
    exact += height(i);
  // 67 × 40 + 67 × 65 + 66 × 90 = 12975 px of content, minus the 600 px view, gives a maximum
  // extent of 12375.
  exact -= 600;
  auto controller = std::make_shared<ScrollController>();
  std::vector<std::pair<double, double>> heard;  // pixels, max
  controller->addListener(
      [&] { heard.emplace_back(controller->offset(), controller->position().maxScrollExtent()); });
  WidgetTester t;
  t.pumpWidget(list(controller, 200, height));
  // About 234 notches reach 12375. The cap of 400 only stops an endless loop.
  for (int i = 0; i < 400 && controller->offset() < exact; ++i)
    wheel(t, kMiddle, 53);
  t.pump();
  ASSERT_FALSE(heard.empty());
  // The last notification must carry both the exact offset and the exact maximum, not an estimate.
  EXPECT_EQ(heard.back().first, exact);
  EXPECT_EQ(heard.back().second, exact);
  EXPECT_TRUE(controller->position().atEdge());
}

TEST(ListView, AnimateToZeroEasesOutOverItsDurationOnTheFakeClock) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 500));
  // At 3000 px, row 60 is at the top.
  controller->jumpTo(3000);
  t.pump();
  ASSERT_EQ(controller->offset(), 3000);
  bool done = false;
  (void)controller->animateTo(0, 500ms, curves::easeOut).then([&] { done = true; });
  // The first pump starts the animation. 250 ms later is half of its duration.
  t.pump();
  t.pump(250ms);
  const double midway = controller->offset();
  // Ease-out covers more than half of the way in the first half of the time.
  EXPECT_GT(midway, 0);
  // Below 1500 means more than half of the 3000 px distance has been covered.
  EXPECT_LT(midway, 1500);
  EXPECT_FALSE(done);
  t.pump(250ms);
  // The extra frame after the full 500 ms lets the offset and the future's completion arrive.
  t.pump(16ms);
  EXPECT_EQ(controller->offset(), 0);
  EXPECT_TRUE(done);
  EXPECT_THAT(itemFinder(0), findsOneWidget());
}

TEST(ListView, UserScrollInterruptsAnAnimationAndCompletesItsFuture) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 500));
  bool done = false;
  (void)controller->animateTo(5000, 1s).then([&] { done = true; });
  t.pump();
  t.pump(100ms);
  // The wheel stops the animation partway. The offset then stays put, and the future completes
  // even though 5000 was never reached.
  wheel(t, kMiddle, 53);
  const double stopped = controller->offset();
  t.pump(500ms);
  EXPECT_EQ(controller->offset(), stopped);
  EXPECT_TRUE(done);
}

TEST(ListView, FarJumpsBuildNearTheTargetAndTheWayBackEndsExactlyAtTheTop) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  // Uneven heights: a far jump lands by estimate, and the start must be found again exactly.
  t.pumpWidget(list(controller, 10000, [](int i) { return 30.0 + (i % 5) * 20; }));
  controller->jumpTo(300000);
  t.pump();
  EXPECT_EQ(controller->offset(), 300000);
  EXPECT_THAT(itemFinder(0), findsNothing());
  // Only rows near 300000 px are built, not row 0.
  EXPECT_LT(find::byType<SizedBox>().count(), 60);  // not the thousands in between
  // Steps back 2000 px at a time. 200 steps cover 400000 px, more than enough to pass 300000.
  for (int i = 0; i < 200 && controller->offset() > 0; ++i) {
    controller->jumpTo(controller->offset() - 2000);
    t.pump();
  }
  // A final 600 px wheel towards the start must land on 0, with row 0 at the top and row 1 right
  // under its 30 px.
  wheel(t, kMiddle, -600);
  EXPECT_EQ(controller->offset(), 0);
  EXPECT_EQ(itemFinder(0).rect().top, 0);
  EXPECT_EQ(itemFinder(1).rect().top, 30);
}

TEST(ListView, ReversedListAnchorsItemZeroAtTheBottom) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 100, {}, /*reverse=*/true));
  EXPECT_EQ(controller->offset(), 0);
  // Row 0 fills 550..600 at the bottom of the 600 px view, and row 1 sits above it.
  EXPECT_EQ(itemFinder(0).rect(), Rect::fromLTWH(0, 550, 800, 50));
  EXPECT_EQ(itemFinder(1).rect().bottom, 550);
  // Dragging down reveals older items above: the offset grows.
  t.dragFrom(kMiddle, {0, 120});
  t.pump();
  EXPECT_EQ(controller->offset(), 120);
  EXPECT_EQ(itemFinder(0).rect().top, 550 + 120);
  // The wheel turned away from the user goes towards older items too.
  wheel(t, kMiddle, -53);
  // 120 + 53 = 173. The 1000 px wheel towards the newest clamps back to 0.
  EXPECT_EQ(controller->offset(), 173);
  wheel(t, kMiddle, 1000);
  EXPECT_EQ(controller->offset(), 0);
}

TEST(ListView, ReversedShortListStillSitsAtTheBottom) {
  WidgetTester t;
  // Three rows make only 150 px, yet row 0 still ends at 600, so row 2 starts at 450.
  t.pumpWidget(list(nullptr, 3, {}, /*reverse=*/true));
  EXPECT_EQ(itemFinder(0).rect().bottom, 600);
  EXPECT_EQ(itemFinder(2).rect().top, 450);
}

TEST(ListView, HorizontalListInAColumnTakesItsItemsHeightAndScrollsSideways) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  // Inside a Column the horizontal list takes its rows' 70 px height. At 100 px each, row 3 starts
  // at x = 300.
  t.pumpWidget(make<Column>({.children = {make<ListView>({
                                 .axis = Axis::horizontal,
                                 .controller = controller,
                                 .itemCount = 20,
                                 .itemBuilder =
                                     [](BuildContext&, int i) {
                                       return make<SizedBox>({.key = valueKey(itemName(i)),
                                                              .width = 100.0,
                                                              .height = 70.0});
                                     },
                             })}}));
  EXPECT_EQ(itemFinder(3).rect(), Rect::fromLTWH(300, 0, 100, 70));
  // The fourth argument is the horizontal delta, so this scrolls 53 px sideways.
  wheel(t, {400, 30}, 0, 53);
  EXPECT_EQ(controller->offset(), 53);
  // Dragging 100 px left adds 100: 53 + 100 = 153. The maximum is 20 × 100 − 800 = 1200.
  t.dragFrom({400, 30}, {-100, 0});
  t.pump();
  EXPECT_EQ(controller->offset(), 153);
  EXPECT_EQ(controller->position().maxScrollExtent(), 20 * 100 - 800);
}

TEST(ListView, SeparatorsGoBetweenItemsOnly) {
  WidgetTester t;
  t.pumpWidget(make<ListView>({
      .itemCount = 4,
      .itemBuilder = [](BuildContext&, int i) { return item(i); },
      .separatorBuilder =
          [](BuildContext&, int i) {
            return make<SizedBox>({.key = valueKey("sep " + std::to_string(i)), .height = 10.0});
          },
  }));
  EXPECT_THAT(find::byKey(valueKey("sep 2")), findsOneWidget());
  EXPECT_THAT(find::byKey(valueKey("sep 3")), findsNothing());
  // 4 rows need only 3 separators (0..2). Row 3's top is 3 × 50 + 3 × 10 = 180.
  EXPECT_EQ(itemFinder(3).rect().top, 3 * 60);
}

// A counter in each row, to see whether the row's state survives a change of the list.
class CounterRow final : public StatefulWidget {
 public:
  // Keyed by its label. The tap count lives in the State, not in the widget.
  CounterRow(KeyPtr key, std::string label)
      : StatefulWidget(std::move(key)), label(std::move(label)) {}
  const std::string label;
  std::unique_ptr<StateBase> createState() const override;
};
class CounterRowState final : public State<CounterRow> {
 public:
  // Survives rebuilds as long as the framework keeps this State for the same keyed row.
  int taps = 0;
  // Shows "label:taps", for example "a:1". A tap increments the count inside setState so the row
  // rebuilds.
  WidgetPtr build(BuildContext&) override {
    return make<GestureDetector>({
        .onTap = [this] { setState([&] { ++taps; }); },
        .child = make<SizedBox>(
            {.height = 50.0,
             .child = make<Text>({.data = widget().label + ":" + std::to_string(taps)})}),
    });
  }
};
// Gives each new element a fresh State with taps at 0.
std::unique_ptr<StateBase> CounterRow::createState() const {
  return std::make_unique<CounterRowState>();
}

TEST(ListView, KeyedItemsKeepTheirStateWhenItemsAreInsertedBefore) {
  // The item builder copies labels because it runs after rows() has returned.
  auto rows = [](std::vector<std::string> labels) {
    return make<ListView>({
        .itemCount = int(labels.size()),
        .itemBuilder =
            [labels](BuildContext&, int i) {
              // The key comes from the label, not the index, so a row keeps its State when rows
              // are inserted before it.
              return make<CounterRow>(valueKey(labels[size_t(i)]), labels[size_t(i)]);
            },
    });
  };
  WidgetTester t;
  t.pumpWidget(rows({"a", "b"}));
  t.tap(find::text("a:0"));
  t.pump();
  ASSERT_THAT(find::text("a:1"), findsOneWidget());
  // "new" takes index 0. "a" keeps its count of 1 and moves down one row, to top 50.
  t.pumpWidget(rows({"new", "a", "b"}));
  EXPECT_THAT(find::text("new:0"), findsOneWidget());
  EXPECT_THAT(find::text("a:1"), findsOneWidget());
  EXPECT_THAT(find::text("b:0"), findsOneWidget());
  EXPECT_EQ(find::text("a:1").rect().top, 50);
}

TEST(ListView, ShrinkingTheListPullsTheOffsetBackIntoRange) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 100));
  // 4400 is the maximum for 100 rows: 5000 − 600.
  controller->jumpTo(4400);
  t.pump();
  ASSERT_EQ(controller->offset(), 4400);
  // 20 rows give a maximum of 400, so the 4400 offset is pulled back and row 19 ends at the view's
  // bottom.
  t.pumpWidget(list(controller, 20));
  t.pump();
  EXPECT_EQ(controller->offset(), 20 * 50 - 600);
  EXPECT_EQ(itemFinder(19).rect().bottom, 600);
}

TEST(ListView, BuilderErrorsShowInPlaceOfTheItemAndAreReported) {
  WidgetTester t;
  t.pumpWidget(make<ListView>({
      .itemCount = 3,
      .itemBuilder = [](BuildContext&, int i) -> WidgetPtr {
        // Only row 1 fails to build.
        if (i == 1) throw std::runtime_error("bad row");
        return item(i);
      },
  }));
  auto errors = t.takeErrors();
  ASSERT_FALSE(errors.empty());
  // The builder's exception is reported through the tester, and row 2 is still built after the
  // failed row.
  EXPECT_THAT(errors.front().description, ::testing::HasSubstr("bad row"));
  EXPECT_THAT(itemFinder(2), findsOneWidget());
}

TEST(ListView, ItemsThatBuildNothingTakeNoSpace) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(make<ListView>({
      .controller = controller,
      .itemCount = 500,
      .itemBuilder = [](BuildContext&, int i) -> WidgetPtr { return i == 499 ? item(i) : nullptr; },
  }));
  EXPECT_EQ(itemFinder(499).rect().top, 0);
  controller->jumpTo(1000);
  t.pump();
  EXPECT_EQ(controller->offset(), 0);
  EXPECT_EQ(controller->position().maxScrollExtent(), 0);
}

TEST(ScrollController, PositionNeedsExactlyOneScrollView) {
  auto controller = std::make_shared<ScrollController>();
  EXPECT_FALSE(controller->hasClients());
  // Reading the position needs exactly one attached scroll view. With none, it throws logic_error.
  EXPECT_THROW(controller->position(), std::logic_error);
  controller->jumpTo(10);  // nothing attached: no effect, no error
  WidgetTester t;
  t.pumpWidget(make<Row>({.children = {
                              make<Expanded>({.child = list(controller, 10)}),
                              make<Expanded>({.child = list(controller, 10)}),
                          }}));
  // Both lists attach to the one controller, so asking for a single offset throws.
  EXPECT_EQ(controller->positions().size(), 2u);
  EXPECT_THROW(controller->offset(), std::logic_error);
  // Replacing the tree with a single list leaves one position attached.
  t.pumpWidget(list(controller, 10));
  EXPECT_TRUE(controller->hasClients());
  EXPECT_EQ(controller->offset(), 0);
  // Removing the list detaches its position.
  t.pumpWidget(make<SizedBox>({}));
  EXPECT_FALSE(controller->hasClients());
}

TEST(SingleChildScrollView, ScrollsItsChildInEitherAxis) {
  struct Case {
    Axis axis;
    Size content;
    Offset wheelDelta;
    double max;
  };
  // The maximum is content minus view: 2000 − 600 = 1400 vertically, 1500 − 800 = 700
  // horizontally.
  for (const Case& c : {Case{Axis::vertical, {800, 2000}, {0, 53}, 1400},
                        Case{Axis::horizontal, {1500, 600}, {53, 0}, 700}}) {
    SCOPED_TRACE(c.axis == Axis::vertical ? "vertical" : "horizontal");
    auto controller = std::make_shared<ScrollController>();
    WidgetTester t;
    t.pumpWidget(make<SingleChildScrollView>({
        .axis = c.axis,
        .controller = controller,
        .child = make<SizedBox>(
            {.key = valueKey("content"), .width = c.content.width, .height = c.content.height}),
    }));
    // The wheel takes the vertical delta before the horizontal one.
    wheel(t, kMiddle, c.wheelDelta.dy, c.wheelDelta.dx);
    EXPECT_EQ(controller->offset(), 53);
    // The content moves opposite to the wheel delta: (0, −53) or (−53, 0).
    EXPECT_EQ(find::byKey(valueKey("content")).rect().topLeft(), Offset{} - c.wheelDelta);
    // A jump far past the end clamps to the maximum.
    controller->jumpTo(99999);
    EXPECT_EQ(controller->offset(), c.max);
    EXPECT_EQ(controller->position().maxScrollExtent(), c.max);
  }
}

TEST(SingleChildScrollView, NestedListWithoutPhysicsLetsTheWheelReachTheParent) {
  auto outer = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(make<SingleChildScrollView>({
      .controller = outer,
      .child = make<Column>(
          {.children =
               {
                   make<ListView>({.physics = ScrollPhysics::never,
                                   .shrinkWrap = true,
                                   .itemCount = 30,
                                   .itemBuilder = [](BuildContext&, int i) { return item(i); }}),
               }}),
  }));
  EXPECT_THAT(itemFinder(29), findsOneWidget());  // shrink-wrapped: all built
  wheel(t, kMiddle, 100);
  EXPECT_EQ(outer->offset(), 100);
  // The wheel moved the outer view, so row 29's bottom moves from 1500 to 1400.
  EXPECT_EQ(itemFinder(29).rect().bottom, 1500 - 100);
}

}  // namespace
}  // namespace toolkit
