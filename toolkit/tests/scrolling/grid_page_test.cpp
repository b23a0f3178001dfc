// Grids and page views.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scroll_fixture.h"

namespace toolkit {
namespace {

using namespace scroll_test;

// The cell has no size of its own, so its rect shows exactly the slot the grid gave it.
WidgetPtr cell(int i) {
  return make<ColoredBox>({.key = valueKey(itemName(i)), .color = Color(0xFF2884DF)});
}

// Fills in the controller, the item count and a cell builder on top of the caller's layout props.
WidgetPtr grid(std::shared_ptr<ScrollController> controller, int count,
               GridView::Props extra = {}) {
  extra.controller = std::move(controller);
  extra.itemCount = count;
  extra.itemBuilder = [](BuildContext&, int i) { return cell(i); };
  return make<GridView>(std::move(extra));
}

TEST(GridView, ThreeColumnsAtAspectPointSixSizeAndPlaceTheirCells) {
  WidgetTester t({.surfaceSize = {600, 800}});
  t.pumpWidget(grid(nullptr, 30, {.crossAxisCount = 3, .childAspectRatio = 0.6}));
  // 600 / 3 columns = 200 px wide, and 200 / 0.6 ≈ 333.3 px tall. Item 4 is row 1, column 1, and
  // item 8 is row 2, column 2.
  const double h = 200 / 0.6;
  EXPECT_EQ(itemFinder(0).rect(), Rect::fromLTWH(0, 0, 200, h));
  EXPECT_EQ(itemFinder(4).rect(), Rect::fromLTWH(200, h, 200, h));
  EXPECT_EQ(itemFinder(8).rect(), Rect::fromLTWH(400, 2 * h, 200, h));
  // Rows beyond the view and its cache are not built.
  EXPECT_THAT(itemFinder(20), findsNothing());
}

TEST(GridView, SpacingAndPaddingShrinkTheCells) {
  WidgetTester t({.surfaceSize = {620, 800}});
  t.pumpWidget(grid(nullptr, 6,
                    {.padding = EdgeInsets::all(10),
                     .crossAxisCount = 3,
                     .childAspectRatio = 1,
                     .mainAxisSpacing = 20,
                     .crossAxisSpacing = 10}));
  // (620 - 20 padding - 2 x 10 spacing) / 3 = 193.33
  const double w = 580.0 / 3;
  // Item 5 is row 1, column 2. x = 10 padding + 2 × (w + 10 spacing), and y = 10 padding + w + 20
  // spacing.
  EXPECT_EQ(itemFinder(0).rect(), Rect::fromLTWH(10, 10, w, w));
  EXPECT_EQ(itemFinder(5).rect(), Rect::fromLTWH(10 + 2 * (w + 10), 10 + w + 20, w, w));
}

TEST(GridView, ScrollsToTheExactEndWithAController) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t({.surfaceSize = {600, 800}});
  t.pumpWidget(grid(controller, 1000, {.crossAxisCount = 3, .childAspectRatio = 0.6}));
  // 1000 / 3 rounds up to 334 rows, and the last row holds one cell. 334 × 333.3 − 800 ≈ 110533
  // px.
  const double rows = std::ceil(1000 / 3.0);
  const double max = rows * (200 / 0.6) - 800;
  EXPECT_EQ(controller->position().maxScrollExtent(), max);
  controller->jumpTo(max);
  t.pump();
  EXPECT_THAT(itemFinder(999), findsOneWidget());
  // At the maximum offset the last row's bottom meets the bottom of the 800 px view.
  EXPECT_NEAR(itemFinder(999).rect().bottom, 800, 1e-6);
  EXPECT_THAT(itemFinder(0), findsNothing());
}

TEST(GridView, ShrinkWrappedInsideAParentScrollViewTakesItsContentHeight) {
  auto outer = std::make_shared<ScrollController>();
  WidgetTester t({.surfaceSize = {600, 800}});
  t.pumpWidget(make<SingleChildScrollView>({
      .controller = outer,
      .child = make<Column>({.children =
                                 {
                                     make<SizedBox>({.height = 100.0}),
                                     grid(nullptr, 10,
                                          {.physics = ScrollPhysics::never,
                                           .shrinkWrap = true,
                                           .crossAxisCount = 3,
                                           .childAspectRatio = 0.6}),
                                     make<SizedBox>({.key = valueKey("after"), .height = 50.0}),
                                 }}),
  }));
  // 10 cells in 3 columns make 4 rows. The grid's "never" physics leaves scrolling to the outer
  // view.
  const double gridHeight = 4 * (200 / 0.6);
  EXPECT_EQ(find::byKey(valueKey("after")).rect().top, 100 + gridHeight);
  // 100 + 1333.3 + 50 − 800 ≈ 683.3 px.
  EXPECT_EQ(outer->position().maxScrollExtent(), 100 + gridHeight + 50 - 800);
  // Shrink-wrapping lays out every cell, including the last.
  EXPECT_THAT(itemFinder(9), findsOneWidget());
}

TEST(PageView, DragPastHalfAPageFlipsAndReportsThePage) {
  std::vector<int> changes;
  auto controller = std::make_shared<PageController>();
  WidgetTester t;
  WidgetList pages;
  // Three cells become the pages, and each fills the 800×600 surface.
  for (int i = 0; i < 3; ++i)
    pages.push_back(cell(i));
  t.pumpWidget(make<PageView>({.controller = controller,
                               .onPageChanged = [&](int p) { changes.push_back(p); },
                               .children = pages}));
  EXPECT_EQ(itemFinder(0).rect(), Rect::fromLTWH(0, 0, 800, 600));
  // A slow drag of less than half a page springs back.
  auto g = t.startGesture({600, 300});
  // 10 moves of 30 px = 300 px over about a second. That is under half of the 800 px page and slow
  // enough that the page springs back.
  for (int i = 0; i < 10; ++i) {
    g.moveBy({-30, 0});
    t.pump(100ms);
  }
  g.up();
  t.pumpAndSettle();
  EXPECT_EQ(controller->page(), 0);
  EXPECT_TRUE(changes.empty());
  // Past half a page it goes on to the next one.
  g = t.startGesture({700, 300});
  // 10 moves of 50 px = 500 px, past the 400 px halfway point, so the view settles on page 1 and
  // reports it once.
  for (int i = 0; i < 10; ++i) {
    g.moveBy({-50, 0});
    t.pump(100ms);
  }
  g.up();
  t.pumpAndSettle();
  EXPECT_EQ(controller->page(), 1);
  EXPECT_EQ(itemFinder(1).rect().left, 0);
  EXPECT_THAT(changes, ::testing::ElementsAre(1));
}

TEST(PageView, WheelNotchesAndTheControllerFlipWholePages) {
  std::vector<int> changes;
  // The controller starts on page 1.
  auto controller = std::make_shared<PageController>(1);
  WidgetTester t;
  t.pumpWidget(make<PageView>({
      .controller = controller,
      .onPageChanged = [&](int p) { changes.push_back(p); },
      .itemCount = 4,
      .itemBuilder = [](BuildContext&, int i) { return cell(i); },
  }));
  // The initial page shows from the first frame.
  EXPECT_EQ(itemFinder(1).rect().left, 0);
  // One wheel notch forward moves a whole page, to page 2. A notch back returns to page 1.
  wheel(t, {400, 300}, 53);
  t.pumpAndSettle();
  EXPECT_EQ(controller->page(), 2);
  wheel(t, {400, 300}, -53);
  t.pumpAndSettle();
  EXPECT_EQ(controller->page(), 1);
  // jumpToPage also reports the new page, which is why 3 ends up in changes.
  controller->jumpToPage(3);
  t.pump();
  EXPECT_EQ(itemFinder(3).rect().left, 0);
  // The last page stays the last.
  (void)controller->nextPage(300ms);
  t.pumpAndSettle();
  EXPECT_EQ(controller->page(), 3);
  EXPECT_THAT(changes, ::testing::ElementsAre(2, 1, 3));
}

}  // namespace
}  // namespace toolkit
