// Scrollbars: the thumb's size and place, fading, dragging it, paging from the track, and
// estimated extents of lazy lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scroll_fixture.h"
#include "toolkit/scrolling/scrollbar.h"

namespace toolkit {
namespace {

using namespace scroll_test;
using namespace scrollbar_metrics;

// The bar of the only scroll view on screen.
const RenderScrollbar& bar() {
  const RenderScrollbar* found = nullptr;
  std::function<void(RenderObject&)> visit = [&](RenderObject& ro) {
    if (found) return;
    if (auto* b = dynamic_cast<RenderScrollbar*>(&ro)) {
      found = b;
      return;
    }
    ro.visitChildren(visit);
  };
  visit(*WidgetsBinding::instance()->renderView());
  if (!found) throw std::logic_error("no scrollbar on screen");
  return *found;
}

// A mouse press and release at `at`.
void clickAt(WidgetTester& t, Offset at) {
  PointerEvent e{.kind = PointerEventKind::down,
                 .device = 7,
                 .deviceKind = PointerDeviceKind::mouse,
                 .position = at,
                 .buttons = kPrimaryButton};
  t.sendPointer(e);
  e.kind = PointerEventKind::up;
  e.buttons = 0;
  t.sendPointer(e);
  t.pump();
}

TEST(Scrollbar, ThumbLengthAndPlaceFollowTheVisibleShareAndTheOffset) {
  // 800 x 600 window; the track runs 2 px in from either end: 596 px.
  struct Case {
    const char* name;
    int count;
    bool reverse;
    double offset;
    Rect thumb;  // empty: no thumb
  };
  const double len30 = 596 * 600.0 / 1500;  // 30 items of 50 px: 40 % in view
  const Case cases[] = {
      {"short list", 8, false, 0, Rect{}},
      {"long list at the top", 30, false, 0, Rect::fromLTWH(794, 2, 4, len30)},
      {"long list half way", 30, false, 450, Rect::fromLTWH(794, 2 + (596 - len30) / 2, 4, len30)},
      {"long list at the end", 30, false, 900, Rect::fromLTWH(794, 598 - len30, 4, len30)},
      {"reversed list at its start", 30, true, 0, Rect::fromLTWH(794, 598 - len30, 4, len30)},
      {"reversed list at its end", 30, true, 900, Rect::fromLTWH(794, 2, 4, len30)},
      {"very long list", 10000, false, 0, Rect::fromLTWH(794, 2, 4, kMinThumbLength)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<ScrollController>(c.offset);
    WidgetTester t;
    t.pumpWidget(list(controller, c.count, {}, c.reverse));
    const Rect thumb = bar().thumbRect();
    if (c.thumb.isEmpty()) {
      EXPECT_TRUE(thumb.isEmpty());
      continue;
    }
    EXPECT_NEAR(thumb.left, c.thumb.left, 1e-6);
    EXPECT_NEAR(thumb.top, c.thumb.top, 1e-6);
    EXPECT_NEAR(thumb.width(), c.thumb.width(), 1e-6);
    EXPECT_NEAR(thumb.height(), c.thumb.height(), 1e-6);
  }
}

TEST(Scrollbar, ShowsWhileScrollingOrHoveredAndFadesAfter) {
  WidgetTester t;
  t.pumpWidget(list(nullptr, 100));
  EXPECT_EQ(bar().look().opacity, 0);
  wheel(t, kMiddle, 53);
  EXPECT_EQ(bar().look().opacity, 1);
  EXPECT_EQ(bar().look().thickness, kThickness);
  t.pump(kTimeToFade - std::chrono::milliseconds(10));
  EXPECT_EQ(bar().look().opacity, 1);
  t.pump(std::chrono::milliseconds(10));
  t.pump(kFadeDuration / 2);
  EXPECT_GT(bar().look().opacity, 0);
  EXPECT_LT(bar().look().opacity, 1);
  t.pump(kFadeDuration);
  EXPECT_EQ(bar().look().opacity, 0);

  // The mouse over the content shows the thin bar; over the bar's strip it thickens and stays.
  hoverAt(t, kMiddle);
  EXPECT_EQ(bar().look().opacity, 1);
  EXPECT_EQ(bar().look().thickness, kThickness);
  hoverAt(t, {796, 300});
  EXPECT_EQ(bar().look().thickness, kHoverThickness);
  EXPECT_TRUE(bar().look().trackVisible);
  t.pump(std::chrono::seconds(3));
  EXPECT_EQ(bar().look().opacity, 1);
  hoverAt(t, kMiddle);
  EXPECT_EQ(bar().look().thickness, kThickness);
  t.pump(kTimeToFade + std::chrono::milliseconds(20));
  t.pump(kFadeDuration);
  EXPECT_EQ(bar().look().opacity, 0);
}

TEST(Scrollbar, AHiddenBarLeavesTheEdgeToTheContent) {
  int tapped = -1;
  WidgetTester t;
  t.pumpWidget(make<ListView>({
      .itemCount = 50,
      .itemBuilder =
          [&](BuildContext&, int i) {
            return make<GestureDetector>({.onTap = [&tapped, i] { tapped = i; }, .child = item(i)});
          },
  }));
  t.tapAt({796, 75});
  EXPECT_EQ(tapped, 1);
}

TEST(Scrollbar, DraggingTheThumbToTheEndReachesTheMaxScrollExtentExactly) {
  struct Case {
    const char* name;
    int count;
    std::function<double(int)> height;  // unset: 50 px each
    bool reverse;
  };
  const Case cases[] = {
      {"fixed heights", 200, {}, false},
      {"measured heights (estimated extent)", 2000, [](int i) { return 30.0 + (i * 37) % 70; },
       false},
      {"reversed, measured heights", 2000, [](int i) { return 30.0 + (i * 37) % 70; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<ScrollController>();
    WidgetTester t;
    t.pumpWidget(list(controller, c.count, c.height, c.reverse));
    hoverAt(t, kMiddle);
    const Rect thumb = bar().thumbRect();
    ASSERT_FALSE(thumb.isEmpty());
    auto g = t.startGesture(thumb.center());
    // Down the track (up for a reversed list), a step at a time, and past its end.
    const double towardsEnd = c.reverse ? -1 : 1;
    for (int i = 0; i < 20; ++i) {
      g.moveBy({0, towardsEnd * 40});
      t.pump();
      EXPECT_FALSE(controller->position().outOfRange());
    }
    t.pump();
    t.pump();
    EXPECT_EQ(controller->offset(), controller->position().maxScrollExtent());
    g.up();
    t.pump();
    EXPECT_EQ(controller->offset(), controller->position().maxScrollExtent());
    const Rect last = itemFinder(c.count - 1).rect();
    EXPECT_EQ(c.reverse ? last.top : last.bottom, c.reverse ? 0 : 600);
    // And back to the start.
    auto back = t.startGesture(bar().thumbRect().center());
    back.moveBy({0, -towardsEnd * 2000});
    t.pump();
    back.up();
    t.pump();
    EXPECT_EQ(controller->offset(), 0);
  }
}

TEST(Scrollbar, DraggingTheThumbMovesTheContentInProportion) {
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 30));  // 900 px to scroll; the thumb can travel 596 - 238.4
  hoverAt(t, kMiddle);
  auto g = t.startGesture(bar().thumbRect().center());
  g.moveBy({0, (596 - 596 * 0.4) / 4});
  t.pump();
  EXPECT_NEAR(controller->offset(), 900.0 / 4, 1e-6);
  g.up();
  t.pump();
  // The drag belonged to the bar: the list did not also follow the pointer upwards.
  EXPECT_NEAR(controller->offset(), 900.0 / 4, 1e-6);
}

TEST(Scrollbar, APressOnTheTrackPagesTowardsIt) {
  struct Case {
    const char* name;
    bool reverse;
  };
  for (const Case c : {Case{"list", false}, Case{"reversed list", true}}) {
    SCOPED_TRACE(c.name);
    auto controller = std::make_shared<ScrollController>();
    WidgetTester t;
    t.pumpWidget(list(controller, 100, {}, c.reverse));
    hoverAt(t, kMiddle);
    // The thumb sits at the top (bottom when reversed); press the track at the other end.
    const Offset far{796, c.reverse ? 20.0 : 580.0};
    clickAt(t, far);
    t.pump(std::chrono::milliseconds(200));
    EXPECT_EQ(controller->offset(), 600 * 0.8);
    clickAt(t, far);
    t.pump(std::chrono::milliseconds(200));
    EXPECT_EQ(controller->offset(), 2 * 600 * 0.8);
    const Offset near{796, c.reverse ? 580.0 : 20.0};
    clickAt(t, near);
    t.pump(std::chrono::milliseconds(200));
    EXPECT_EQ(controller->offset(), 600 * 0.8);
  }
}

TEST(Scrollbar, AnEstimatedExtentDoesNotMakeTheThumbJump) {
  // Rows of very different heights: the estimate of the total changes as rows are measured.
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 3000, [](int i) { return i < 40 ? 20.0 : 20.0 + (i * 53) % 160; }));
  double previous = bar().thumbRect().top;
  double maxStep = 0;
  for (int i = 0; i < 300; ++i) {
    wheel(t, kMiddle, 53);
    t.pump();
    const double top = bar().thumbRect().top;
    EXPECT_GE(top, previous) << "step " << i;
    maxStep = std::max(maxStep, top - previous);
    previous = top;
  }
  // The estimate grew several-fold past the short first rows, and the thumb crept on anyway.
  EXPECT_LT(maxStep, 2.0);
}

TEST(Scrollbar, AThumbMovedByAChangedExtentIsRepaintedInThatFrame) {
  // The extent reaches the bar's listener only after the frame that measured it; a frame that
  // repaints only what changed must still show the thumb where a whole repaint puts it. Items
  // of a given extent make the extent exact, which the thumb follows at once.
  auto list = [](std::shared_ptr<ScrollController> controller, int count) {
    return make<ListView>({.controller = std::move(controller),
                           .itemExtent = 50,
                           .itemCount = count,
                           .itemBuilder = [](BuildContext&, int i) { return item(i); }});
  };
  auto controller = std::make_shared<ScrollController>();
  WidgetTester t;
  t.pumpWidget(list(controller, 100));
  controller->jumpTo(2000);  // shows the bar
  t.pump();
  ASSERT_FALSE(bar().thumbRect().isEmpty());
  for (int count : {40, 100}) {
    SCOPED_TRACE(count);
    t.pumpWidget(list(controller, count));
    EXPECT_EQ(t.engine().differenceFromWhole().differingPixels, 0);
  }
}

TEST(ScrollbarTrack, KeepsItsPlaceWhenTheEstimateChangesAndReachesBothEnds) {
  ScrollPosition p;
  ScrollbarTrack track;
  p.applyDimensions(600, 0, 9400, true);
  p.jumpTo(940);
  track.update(p, 940);
  EXPECT_NEAR(track.fraction(), 0.1, 1e-9);
  // Layout measured more and now thinks the content is longer: the thumb stays.
  p.applyDimensions(600, 0, 18800, true);
  track.update(p, 0);
  EXPECT_NEAR(track.fraction(), 0.1, 1e-9);
  // Half of the remaining way on the track is half of the remaining content.
  const double half = track.pixelsFor(p, 0.55);
  EXPECT_NEAR(half, 940 + (18800 - 940) / 2.0, 1e-9);
  p.jumpTo(half);
  track.update(p, half - 940);
  EXPECT_NEAR(track.fraction(), 0.55, 1e-9);
  EXPECT_EQ(track.pixelsFor(p, 1), 18800);
  EXPECT_EQ(track.pixelsFor(p, 0), 0);
  // Once the extent is exact the thumb shows the true ratio.
  p.applyDimensions(600, 0, 20000, false);
  track.update(p, 0);
  EXPECT_NEAR(track.fraction(), half / 20000, 1e-9);
}

}  // namespace
}  // namespace toolkit
