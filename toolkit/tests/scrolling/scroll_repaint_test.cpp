// Frames of a scrolled view that repaint only what changed: a scroll is one pass over the view,
// a change inside it repaints only what changed, and the pixels are those of a whole repaint.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "scroll_fixture.h"
#include "toolkit/widgets/framework/render_object_widget.h"

namespace toolkit {
namespace {

using namespace scroll_test;

// A box filled with one colour that counts its paints.
class RenderCountedSwatch final : public RenderBox {
 public:
  void configure(Color color, std::shared_ptr<int> paints) {
    if (color != color_) markNeedsPaint();
    color_ = color;
    paints_ = std::move(paints);
  }
  const std::shared_ptr<int>& paints() const { return paints_; }
  void paint(PaintingContext& context, Offset offset) override {
    ++*paints_;
    context.canvas().drawRect(Rect::fromOffsetSize(offset, size_), Paint{.color = color_});
  }

 protected:
  void performLayout() override { size_ = constraints().biggest(); }

 private:
  Color color_{};
  std::shared_ptr<int> paints_{};
};

class CountedSwatch final : public LeafRenderObjectWidget {
 public:
  CountedSwatch(Color color, std::shared_ptr<int> paints)
      : LeafRenderObjectWidget(nullptr), color_(color), paints_(std::move(paints)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    auto box = std::make_unique<RenderCountedSwatch>();
    box->configure(color_, paints_);
    return box;
  }
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    static_cast<RenderCountedSwatch&>(ro).configure(color_, paints_);
  }

 private:
  Color color_;
  std::shared_ptr<int> paints_;
};

constexpr int kItems = 30;
constexpr int kChanged = 3;  // the item whose colour a case changes

// The items of a scrolled screen: swatches 40 px tall with gaps that no item paints.
struct Items {
  std::vector<std::shared_ptr<int>> paints;

  Items() {
    for (int i = 0; i < kItems; ++i)
      paints.push_back(std::make_shared<int>(0));
  }
  // The first item's height: its swatch stays 40 px tall at its top, the rest is a gap.
  double firstHeight = 40;

  WidgetPtr item(int i) const {
    const Color color = i == kChanged ? Color(0xFF1E88E5) : Color(0xFF43A047);
    WidgetPtr swatch =
        make<SizedBox>({.height = 40, .child = make<CountedSwatch>(color, paints[i])});
    if (i == 0) {
      swatch = make<SizedBox>(
          {.height = firstHeight,
           .child = make<Align>({.alignment = Alignment::topCenter(), .child = swatch})});
    }
    return make<Padding>({.padding = EdgeInsets::symmetric(6, 5), .child = swatch});
  }
  void resetCounts() {
    for (auto& p : paints)
      *p = 0;
  }
  int mostPaints() const {
    int most = 0;
    for (const auto& p : paints)
      most = std::max(most, *p);
    return most;
  }
  int painted() const {
    return int(std::count_if(paints.begin(), paints.end(), [](const auto& p) { return *p > 0; }));
  }
};

using ScreenBuilder = std::function<WidgetPtr(const Items&, std::shared_ptr<ScrollController>)>;

// A view with padding (a strip along its edges that only the background fills) over a
// background.
WidgetPtr singleChild(const Items& items, std::shared_ptr<ScrollController> controller) {
  WidgetList children;
  for (int i = 0; i < kItems; ++i)
    children.push_back(items.item(i));
  return make<ColoredBox>({.color = Color(0xFFF1F3F4),
                           .child = make<SingleChildScrollView>({
                               .padding = EdgeInsets::all(12),
                               .controller = std::move(controller),
                               .child = make<Column>({.children = std::move(children)}),
                           })});
}

// The first `count` items in a lazy list.
WidgetPtr lazyListOf(const Items& items, int count, std::shared_ptr<ScrollController> controller) {
  return make<ColoredBox>(
      {.color = Color(0xFFF1F3F4),
       .child = make<ListView>({
           .padding = EdgeInsets::all(12),
           .controller = std::move(controller),
           .itemCount = count,
           .itemBuilder = [&items](BuildContext&, int i) { return items.item(i); },
       })});
}

WidgetPtr lazyList(const Items& items, std::shared_ptr<ScrollController> controller) {
  return lazyListOf(items, kItems, std::move(controller));
}

// Recolours item i's swatch in place, as an item's own state (a hover) would: nothing else is
// rebuilt or laid out.
void recolour(const Items& items, int i, Color color) {
  RenderCountedSwatch* found = nullptr;
  std::function<void(RenderObject&)> visit = [&](RenderObject& ro) {
    if (auto* s = dynamic_cast<RenderCountedSwatch*>(&ro); s && s->paints() == items.paints[i])
      found = s;
    if (!found) ro.visitChildren(visit);
  };
  visit(*WidgetsBinding::instance()->renderView());
  ASSERT_NE(found, nullptr);
  found->configure(color, items.paints[i]);
}

// Paints are counted only when the engine paints partial frames once each (its check paints
// every frame a second time, whole); the pixels are compared either way.
bool paintsCounted() {
  return !WidgetsBinding::wholeFramesAsked() && !engine::HeadlessEngine::checksPartialFrames();
}

void expectShownIsWhole(WidgetTester& t) {
  EXPECT_EQ(t.engine().differenceFromWhole().differingPixels, 0);
}

struct Case {
  const char* name;
  ScreenBuilder build;
  double devicePixelRatio;
};

const Case kCases[] = {
    {"a single-child scroll view", singleChild, 1.0},
    {"a single-child scroll view at ratio 1.5", singleChild, 1.5},
    {"a lazy list", lazyList, 1.0},
    {"a lazy list at ratio 1.5", lazyList, 1.5},
};

// One case's view, built and shown.
struct Shown {
  explicit Shown(const Case& c)
      : t({.surfaceSize = {400, 300}, .devicePixelRatio = c.devicePixelRatio}) {
    t.pumpWidget(c.build(items, controller));
  }
  Items items;
  std::shared_ptr<ScrollController> controller = std::make_shared<ScrollController>();
  WidgetTester t;
};

TEST(ScrollRepaint, AWheelStepPaintsEachShownItemOnce) {
  // Content moved into the padding strip or a gap lies outside what the items drew before;
  // the frame must still be one pass over the view, not a second over where items moved to.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Shown shown(c);
    auto& [items, controller, t] = shown;
    for (double offset : {40.0, 0.0, 37.5, 80.0}) {
      SCOPED_TRACE(offset);
      items.resetCounts();
      controller->jumpTo(offset);
      t.pump();
      if (paintsCounted()) {
        EXPECT_EQ(items.mostPaints(), 1);
      }
      expectShownIsWhole(t);
    }
  }
}

TEST(ScrollRepaint, AChangeInsideAScrolledViewPaintsOnlyThatItem) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Shown shown(c);
    auto& [items, controller, t] = shown;
    controller->jumpTo(20);
    t.pump();
    items.resetCounts();
    recolour(items, kChanged, Color(0xFFE53935));
    t.pump();
    if (paintsCounted()) {
      EXPECT_EQ(items.painted(), 1);
      EXPECT_EQ(*items.paints[kChanged], 1);
    }
    expectShownIsWhole(t);
  }
}

TEST(ScrollRepaint, ItemsJoiningAListScrolledToItsEndRepaintNoneOfThoseShown) {
  // A page of records arriving: the list lays out again and builds the new items below, but
  // what it shows has not changed.
  for (double dpr : {1.0, 1.5}) {
    SCOPED_TRACE(dpr);
    Items items;
    auto controller = std::make_shared<ScrollController>();
    WidgetTester t({.surfaceSize = {400, 300}, .devicePixelRatio = dpr});
    t.pumpWidget(lazyListOf(items, 20, controller));
    controller->jumpTo(controller->position().maxScrollExtent());
    t.pump();
    items.resetCounts();
    t.pumpWidget(lazyListOf(items, kItems, controller));
    if (paintsCounted()) {
      // The one after them may show in the list's end padding.
      for (int i = 0; i < 20; ++i)
        EXPECT_EQ(*items.paints[i], 0) << "item " << i;
    }
    t.pump();  // the scrollbar learns the new extent after the frame
    expectShownIsWhole(t);
    controller->jumpTo(controller->position().maxScrollExtent());
    t.pump();
    expectShownIsWhole(t);
  }
}

TEST(ScrollRepaint, ItemsLeavingOrJoiningALazyListLeaveNothingBehind) {
  struct Change {
    const char* name;
    int from, to;
    bool atEnd = false;       // scrolled to the end first
    double firstHeight = 40;  // the first item's height after the change
  };
  const Change changes[] = {
      {"shown items dropped", kItems, 3},
      {"the list emptied", kItems, 0},
      {"the end dropped while shown", kItems, 22, true},
      {"items joining a short list", 2, kItems},
      // Those pushed out stay built in the cache extent, no longer painted.
      {"the items shown pushed out by the first growing", kItems, kItems, false, 330},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Items items;
    auto controller = std::make_shared<ScrollController>();
    WidgetTester t({.surfaceSize = {400, 300}, .devicePixelRatio = 1.5});
    t.pumpWidget(lazyListOf(items, c.from, controller));
    // The first frame went into a new buffer; the change is drawn over kept pixels.
    if (c.atEnd) controller->jumpTo(controller->position().maxScrollExtent());
    t.pump();
    items.firstHeight = c.firstHeight;
    t.pumpWidget(lazyListOf(items, c.to, controller));
    expectShownIsWhole(t);
    t.pump();  // the position learns the new extent after the frame
    expectShownIsWhole(t);
  }
}

}  // namespace
}  // namespace toolkit
