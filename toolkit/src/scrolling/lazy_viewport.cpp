/*
 * Lays out a scrolling list or grid whose children are built only near the visible range. During
 * layout the render object, inside the element's build scope, asks the element through
 * LazyChildManager to create or drop children by index, lays them out, records each one's start
 * along the axis and reports the content extent to the ScrollPosition; a correction or changed
 * offset from the position starts another pass. Fixed layouts place children by arithmetic,
 * variable lists measure outward from children already built and estimate the rest. The element
 * owns child elements by index and, on a new widget, rebuilds them, moving keyed ones to their new
 * index.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/widgets/framework/build_owner.h"
#include "toolkit/widgets/framework/error_widget.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/widgets/basic.h"
#include "viewport.h"

namespace toolkit::scrolling_detail {

namespace {

// What the render object asks of its element while it lays out.
class LazyChildManager {
 public:
  virtual ~LazyChildManager() = default;
  // Runs `work` in a build scope (children are built and reconciled inside it).
  virtual void runBuild(FunctionRef<void()> work) = 0;
  // After a new widget: updates the children that exist to the new builder's widgets.
  virtual void refreshIfNeeded(int childCount) = 0;
  // The element's ensureChild builds the element for index only when it has none; its removeChild
  // unmounts it and does nothing for an index without one.
  virtual void ensureChild(int index) = 0;
  virtual void removeChild(int index) = 0;
};

class RenderLazyViewport final : public RenderBox {
 public:
  // Set by the element on mount and cleared on unmount; with none, layout only takes the smallest
  // size.
  LazyChildManager* manager = nullptr;

  // Removes the position listener, whose callback captures this.
  ~RenderLazyViewport() override { listen(nullptr); }

  // The comparison runs before the fields are overwritten, so only real changes mark layout; a new
  // position marks it inside listen. A negative child count becomes 0.
  void configure(const LazyViewport::Props& p) {
    const bool changed = p.axis != axis_ || p.reverse != reverse_ || !(p.padding == padding_) ||
                         p.shrinkWrap != shrinkWrap_ || p.cacheExtent != cacheExtent_ ||
                         !(p.layout == layout_) || p.childCount != childCount_;
    axis_ = p.axis;
    reverse_ = p.reverse;
    padding_ = p.padding;
    shrinkWrap_ = p.shrinkWrap;
    cacheExtent_ = p.cacheExtent;
    layout_ = p.layout;
    childCount_ = std::max(0, p.childCount);
    listen(p.position);
    if (changed) markNeedsLayout();
  }

  // --- children, keyed by index ---
  void insertBox(int index, RenderBox& box) {
    auto it = boxes_.find(index);
    if (it != boxes_.end() && it->second != &box) orphans_.push_back(it->second);
    boxes_[index] = &box;
    adoptChild(box);
  }
  // Also forgets the offset stored for the index; a box found in neither place is ignored.
  void removeBox(RenderBox& box) {
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
      if (it->second == &box) {
        offsets_.erase(it->first);
        boxes_.erase(it);
        dropChild(box);
        return;
      }
    }
    auto o = std::find(orphans_.begin(), orphans_.end(), &box);
    if (o != orphans_.end()) {
      orphans_.erase(o);
      dropChild(box);
    }
  }
  // Children moved to other indices (keys); `boxes` holds every child box.
  void resetBoxes(std::map<int, RenderBox*> boxes) {
    boxes_ = std::move(boxes);
    orphans_.clear();
  }

  void visitChildren(FunctionRef<void(RenderObject&)> visitor) const override {
    for (const auto& [i, b] : boxes_)
      visitor(*b);
    for (RenderBox* b : orphans_)
      visitor(*b);
  }

  // Children without a size, or wholly outside the viewport in its own coordinates, are skipped.
  void paint(PaintingContext& context, Offset offset) override {
    Canvas& canvas = context.canvas();
    const Rect view = Rect::fromOffsetSize({}, size_);
    canvas.save();
    canvas.clipRect(view.shift(offset));
    for (const auto& [i, b] : boxes_) {
      if (!b->hasSize()) continue;
      const Rect r = Rect::fromOffsetSize(b->offset(), b->size());
      if (r.intersect(view).isEmpty()) continue;
      context.paintChild(*b, offset + b->offset());
    }
    context.claimClip();
    canvas.restore();
  }

 protected:
  void performLayout() override;
  void layoutWithoutResize() override { RenderBox::layoutWithoutResize(); }

  // Nothing outside the viewport hits; children are tried from the highest index down and the
  // first hit ends the search.
  bool hitTestChildren(HitTestResult& result, Offset position) override {
    if (!Rect::fromOffsetSize({}, size_).contains(position)) return false;
    for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it) {
      RenderBox& b = *it->second;
      if (b.hasSize() && b.hitTest(result, position - b.offset())) return true;
    }
    return false;
  }

 private:
  struct Extent {
    double total = 0;        // content length along the axis (estimated when not all known)
    double correction = 0;   // how far the content's start moved
    bool estimated = false;  // some children were never measured
  };
  Extent layoutFixed(double viewportMain, double crossExtent, double pixels, bool all);
  Extent layoutVariable(double crossExtent, double viewportMain, double pixels, bool all);
  double layoutChild(int index, const BoxConstraints& c);
  void removeOutside(int first, int last);
  void place(double viewportMain, double pixels, double cellCross);

  // Switching positions moves the listener and forces layout; each scroll then marks layout, as
  // children are placed by the scroll offset.
  void listen(std::shared_ptr<ScrollPosition> p) {
    if (p == position_) return;
    if (position_) position_->removeListener(listenerId_);
    position_ = std::move(p);
    if (position_) listenerId_ = position_->addListener([this] { markNeedsLayout(); });
    markNeedsLayout();
  }

  Axis axis_ = Axis::vertical;
  bool reverse_ = false;
  EdgeInsets padding_{};
  bool shrinkWrap_ = false;
  double cacheExtent_ = kDefaultCacheExtent;
  double placedAt_ = -1;  // the scroll offset the children were last placed at
  LazyLayout layout_{};
  int childCount_ = 0;
  std::shared_ptr<ScrollPosition> position_{};
  ChangeNotifier::ListenerId listenerId_ = 0;

  std::map<int, RenderBox*> boxes_{};
  std::vector<RenderBox*> orphans_{};  // briefly, while children move between indices
  std::map<int, double> offsets_{};    // start of each child along the axis, in content space
  double averageExtent_ = 0;           // of the children measured so far (list estimates)
  double cellCross_ = 0;               // grid cell width (vertical) of the last layout

  double leadPad() const { return axis_ == Axis::vertical ? padding_.top : padding_.left; }
};

// Builds the element first if needed, then lays out its box; returns the extent along the axis, or
// 0 when no box exists at the index.
double RenderLazyViewport::layoutChild(int index, const BoxConstraints& c) {
  manager->ensureChild(index);
  auto it = boxes_.find(index);
  if (it == boxes_.end()) return 0;
  it->second->layout(c, true);
  return mainOf(axis_, it->second->size());
}

// Indices are collected first because removing a child may erase from boxes_ while it would be
// iterated. (0, −1) drops every child.
void RenderLazyViewport::removeOutside(int first, int last) {
  std::vector<int> drop;
  for (const auto& [i, b] : boxes_) {
    if (i < first || i > last) drop.push_back(i);
  }
  for (int i : drop)
    manager->removeChild(i);
}

// Every cell gets one tight size: the cross extent split among the columns after spacing, and a
// main extent from fillViewport, itemExtent or the aspect ratio, in that order. For 2 columns,
// stride 100, pixels 1000, viewport 400, cacheExtent 100, no padding and 100 children: start 900
// gives row 9, so first 18; end 1500 gives rows up to 15, so last 31. The extent is exact, so no
// correction.
RenderLazyViewport::Extent RenderLazyViewport::layoutFixed(double viewportMain, double crossExtent,
                                                           double pixels, bool all) {
  const int cols = std::max(1, layout_.crossAxisCount);
  const double contentCross = std::max(0.0, crossExtent);
  const double cellCross =
      std::max(0.0, (contentCross - (cols - 1) * layout_.crossAxisSpacing) / cols);
  double cellMain = 0;
  if (layout_.fillViewport) {
    // The viewport's main size, which is 0 when every child is laid out.
    cellMain = viewportMain;
  } else if (layout_.itemExtent) {
    cellMain = std::max(0.0, *layout_.itemExtent);
  } else {
    const double ratio = std::max(1e-6, layout_.childAspectRatio.value_or(1));
    cellMain = cellCross / ratio;
  }
  const double stride = cellMain + layout_.mainAxisSpacing;
  const int rows = (childCount_ + cols - 1) / cols;
  const double total = rows > 0 ? rows * cellMain + (rows - 1) * layout_.mainAxisSpacing : 0;
  int first = 0, last = childCount_ - 1;
  // With all, or a zero stride that division cannot use, every child is laid out.
  if (!all && stride > 0) {
    const double start = std::max(0.0, pixels - cacheExtent_ - leadPad());
    const double end = pixels + viewportMain + cacheExtent_ - leadPad();
    first = std::clamp(int(std::floor(start / stride)), 0, std::max(0, rows - 1)) * cols;
    last = std::min(childCount_ - 1, (int(std::floor(std::max(0.0, end) / stride)) + 1) * cols - 1);
  }
  removeOutside(first, last);
  const BoxConstraints cell = axis_ == Axis::vertical
                                  ? BoxConstraints::tight({cellCross, cellMain})
                                  : BoxConstraints::tight({cellMain, cellCross});
  for (int i = first; i <= last; ++i) {
    layoutChild(i, cell);
    offsets_[i] = (i / cols) * stride;
  }
  cellCross_ = cellCross;
  return {total, 0};
}

// Children get the cross extent tightly and any main extent. With all, every child is built in
// order from offset 0. Otherwise the block kept from the last layout is re-measured, or one child
// is placed at an estimated index, and the block grows towards the start and the end until it
// covers the window; children outside it are dropped.
RenderLazyViewport::Extent RenderLazyViewport::layoutVariable(double crossExtent,
                                                              double viewportMain, double pixels,
                                                              bool all) {
  const int n = childCount_;
  cellCross_ = 0;
  if (n == 0) {
    removeOutside(0, -1);
    return {};
  }
  const BoxConstraints c =
      crossExtent < kInfinity
          ? (axis_ == Axis::vertical ? BoxConstraints{crossExtent, crossExtent, 0, kInfinity}
                                     : BoxConstraints{0, kInfinity, crossExtent, crossExtent})
          : BoxConstraints{};
  auto extentOf = [&](int i) { return mainOf(axis_, boxes_.at(i)->size()); };
  // Drops children at indices the current count no longer has.
  removeOutside(0, n - 1);

  if (all) {
    double off = 0;
    for (int i = 0; i < n; ++i) {
      const double e = layoutChild(i, c);
      offsets_[i] = off;
      off += e;
    }
    return {off, 0};
  }

  // The window in content space, padding removed; unlike the fixed layout, start may be negative.
  const double start = pixels - cacheExtent_ - leadPad();
  const double end = pixels + viewportMain + cacheExtent_ - leadPad();

  // Re-measure the children kept from the last layout (cheap when nothing changed), keeping
  // the window contiguous.
  if (!boxes_.empty()) {
    const int first = boxes_.begin()->first;
    // The block keeps its first offset from the last layout; only a first child without one gets
    // index × average extent.
    double off = offsets_.count(first) ? offsets_[first] : first * averageExtent_;
    int expected = first;
    std::vector<int> gap;
    for (const auto& [i, b] : boxes_) {
      // Everything after a hole goes; it is rebuilt from the contiguous part.
      if (i != expected || !gap.empty()) gap.push_back(i);
      ++expected;
    }
    // With boxes at 3, 4, 6 and 7, the hole at 5 sends 6 and 7 away.
    for (int i : gap)
      manager->removeChild(i);
    for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
      it->second->layout(c, true);
      offsets_[it->first] = off;
      off += mainOf(axis_, it->second->size());
    }
    // Far from what is built (a jump): start again near the estimated index instead of
    // building every child in between.
    const double far = std::max(viewportMain, 1.0) * 2;
    // With a 600 viewport, far is 1200: a block ending before start − 1200 or starting after end +
    // 1200 is dropped entirely.
    if (off < start - far || offsets_[first] > end + far) removeOutside(0, -1);
  }
  // For start 5000 and average 50 the anchor is child 100 at offset 5000; before any child was
  // measured it is child 0 at 0.
  if (boxes_.empty()) {
    int index = 0;
    double off = 0;
    if (start > 0 && averageExtent_ > 0) {
      index = std::min(n - 1, int(std::floor(start / averageExtent_)));
      off = index * averageExtent_;
    }
    layoutChild(index, c);
    offsets_[index] = off;
  }

  // Fill towards the start. Positions reached by a jump are estimates; where they leave too
  // little room for the children before (or too much), everything moves, and the offset with
  // it, so that nothing on screen jumps and child 0 ends up exactly at 0.
  double correction = 0;
  // Moves every stored offset and accumulates the move, which shifts the window too and goes to
  // the scroll position as a correction.
  auto shiftAll = [&](double by) {
    for (auto& [i, o] : offsets_)
      o += by;
    correction += by;
  };
  for (;;) {
    // Each child added before the first ends where the next begins, until the first reaches the
    // shifted window start or index 0.
    while (boxes_.begin()->first > 0 && offsets_[boxes_.begin()->first] > start + correction) {
      const int i = boxes_.begin()->first - 1;
      const double firstOff = offsets_[i + 1];
      const double e = layoutChild(i, c);
      offsets_[i] = firstOff - e;
    }
    const int first = boxes_.begin()->first;
    if (first == 0) {
      // Children before turned out larger than estimated: child 0 at −30 means everything shifts
      // by +30, and the same correction on the scroll position keeps the screen still.
      if (offsets_[0] != 0) shiftAll(-offsets_[0]);
      break;
    }
    if (offsets_[first] > 0) break;
    double measured = 0;
    for (const auto& [i, b] : boxes_)
      measured += extentOf(i);
    // The first child has reached the window start at or below 0, so the children before it have
    // no room; they get first × the mean extent measured. For first 5 at −20 with mean 40,
    // everything shifts by 220 and child 5 starts at 200.
    const double room = first * (measured / double(boxes_.size()));
    // Children of no extent leave nothing to make room for.
    if (room <= 0) break;
    shiftAll(room - offsets_[first]);
  }
  const double shiftedStart = start + correction, shiftedEnd = end + correction;
  // Drops children ending before the window start, always keeping at least one.
  auto dropLeading = [&] {
    while (boxes_.size() > 1) {
      const int i = boxes_.begin()->first;
      if (offsets_[i] + extentOf(i) >= shiftedStart) break;
      manager->removeChild(i);
    }
  };
  dropLeading();
  // Fill towards the end.
  int last = boxes_.rbegin()->first;
  double lastEnd = offsets_[last] + extentOf(last);
  // Each child added after the last starts where the previous one ends.
  while (last < n - 1 && lastEnd < shiftedEnd) {
    const int i = last + 1;
    const double e = layoutChild(i, c);
    offsets_[i] = lastEnd;
    lastEnd += e;
    last = i;
    dropLeading();
  }
  // Drops trailing children that start past the window end, keeping at least one.
  while (boxes_.size() > 1) {
    const int i = boxes_.rbegin()->first;
    if (offsets_[i] <= shiftedEnd) break;
    manager->removeChild(i);
  }
  last = boxes_.rbegin()->first;
  lastEnd = offsets_[last] + extentOf(last);
  const int firstIndex = boxes_.begin()->first;
  const double measured = lastEnd - offsets_[firstIndex];
  averageExtent_ = measured / double(boxes_.size());
  // Unbuilt children after the last are estimated at the block's average: last 49 of 200 ending at
  // 2500 with average 50 gives 2500 + 150 × 50 = 10000. Children before the first are already
  // counted by the block's offsets.
  const double total = last == n - 1 ? lastEnd : lastEnd + (n - 1 - last) * averageExtent_;
  return {total, correction, firstIndex > 0 || last < n - 1};
}

// The main position is lead padding plus content offset minus scroll offset; reversed, it is
// measured from the far end, so in a 600 viewport a 50-long child at 100 goes to 450. Variable
// lists have one column and cellCross 0, so their cross position is the padding alone.
void RenderLazyViewport::place(double viewportMain, double pixels, double cellCross) {
  const int cols = std::max(1, layout_.crossAxisCount);
  const double crossStart = axis_ == Axis::vertical ? padding_.left : padding_.top;
  for (auto& [i, b] : boxes_) {
    if (!b->hasSize()) continue;
    double main = leadPad() + offsets_[i] - pixels;
    if (reverse_) main = viewportMain - main - mainOf(axis_, b->size());
    const double cross = crossStart + (i % cols) * (cellCross + layout_.crossAxisSpacing);
    b->parentData.offset = offsetOf(axis_, main, cross);
  }
}

void RenderLazyViewport::performLayout() {
  const BoxConstraints& c = constraints();
  const bool vertical = axis_ == Axis::vertical;
  const double mainMax = vertical ? c.maxHeight : c.maxWidth;
  const double crossMax = vertical ? c.maxWidth : c.maxHeight;
  const double padMain = vertical ? padding_.vertical() : padding_.horizontal();
  const double padCross = vertical ? padding_.horizontal() : padding_.vertical();
  // Shrink-wrapping or an unbounded main size lays out every child and sizes the viewport to the
  // content, placed at offset 0.
  const bool all = shrinkWrap_ || mainMax >= kInfinity;
  // Grids and any fixed cell size use the arithmetic layout; otherwise children are measured.
  const bool fixed = layout_.crossAxisCount > 1 || layout_.itemExtent || layout_.childAspectRatio ||
                     layout_.fillViewport;
  const double contentCross = crossMax < kInfinity ? std::max(0.0, crossMax - padCross) : kInfinity;
  const double viewportMain = all ? 0 : mainMax;

  if (!manager) {
    size_ = c.smallest();
    return;
  }
  Extent extent;
  double pixels = position_ ? position_->pixels() : 0;
  // Every child is created, rebuilt or dropped inside this one build scope; refreshIfNeeded runs
  // first so existing children match the new builder before layout reuses them.
  manager->runBuild([&] {
    manager->refreshIfNeeded(childCount_);
    // A clamp of the offset (content shrank) or a correction moves the window; lay out again
    // at the new offset. Twice is enough in practice; the bound only guards against a loop.
    for (int pass = 0; pass < 3; ++pass) {
      extent = fixed ? layoutFixed(viewportMain, contentCross, pixels, all)
                     : layoutVariable(contentCross, viewportMain, pixels, all);
      if (extent.correction != 0 && position_) position_->correctBy(extent.correction);
      if (!position_) break;
      double ownMain = all ? (vertical ? c.constrainHeight(extent.total + padMain)
                                       : c.constrainWidth(extent.total + padMain))
                           : mainMax;
      // Reports the viewport size, a scroll range from 0 to content plus padding minus the
      // viewport, and whether the content length is estimated.
      position_->applyDimensions(ownMain, 0, std::max(0.0, extent.total + padMain - ownMain),
                                 extent.estimated);
      const double now = position_->pixels();
      // Done when the position kept the offset this pass expected, the old one plus the
      // correction; if it reports another, say 300 where 800 was asked, layout runs again at 300.
      // With all there is a single pass.
      if (now == pixels + extent.correction || all) {
        pixels = now;
        break;
      }
      pixels = now;
    }
  });

  double crossSize = crossMax;
  // An unbounded cross size takes the widest child plus the cross padding.
  if (crossMax >= kInfinity) {
    crossSize = 0;
    for (const auto& [i, b] : boxes_)
      crossSize = std::max(crossSize, crossOf(axis_, b->size()));
    crossSize += padCross;
  }
  const double mainSize = all ? extent.total + padMain : mainMax;
  size_ = c.constrain(vertical ? Size{crossSize, mainSize} : Size{mainSize, crossSize});
  const double placedAt = all ? 0 : pixels;
  // A scroll moves everything the view shows, gaps and padding too: all of it is repainted at
  // once, in one pass, rather than each child where it was and then where it went.
  if (placedAt != placedAt_) markNeedsPaint();
  placedAt_ = placedAt;
  place(mainOf(axis_, size_), placedAt, cellCross_);
}

// Owns the children's elements by index; they are created and dropped while the render object
// lays out.
class LazyViewportElement final : public RenderObjectElement, public LazyChildManager {
 public:
  // Children are built only during layout, so mounting hands the render object its manager and
  // asks for layout.
  void mount(Element* parent, int slot) override {
    RenderObjectElement::mount(parent, slot);
    box().manager = this;
    box().markNeedsLayout();
  }
  // The new builder reaches existing children at the next layout, through refreshIfNeeded.
  void update(const WidgetPtr& newWidget) override {
    RenderObjectElement::update(newWidget);
    refresh_ = true;
    box().markNeedsLayout();
  }
  void unmount() override {
    // Cleared before the children go, so a later layout finds no manager.
    box().manager = nullptr;
    for (auto& [i, e] : children_)
      unmountChild(std::move(e));
    children_.clear();
    RenderObjectElement::unmount();
  }
  void visitChildren(FunctionRef<void(Element&)> visitor) const override {
    for (const auto& [i, e] : children_)
      visitor(*e);
  }
  void insertRenderObjectChild(RenderObject& child, int slot) override {
    box().insertBox(slot, static_cast<RenderBox&>(child));
  }
  void removeRenderObjectChild(RenderObject& child) override {
    box().removeBox(static_cast<RenderBox&>(child));
  }

  // --- LazyChildManager ---
  void runBuild(FunctionRef<void()> work) override {
    if (owner_) {
      owner_->buildScope(work);
    } else {
      work();
    }
  }

  // Only indices built before and still below childCount are rebuilt; the rest are unmounted. Each
  // takes the old element with an equal key from any index, else the one at its own index unless
  // that carries a different key. With keyed items A..E at 0..4 and a new item at 0, index 1 gets
  // A's element rather than its neighbour's.
  void refreshIfNeeded(int childCount) override {
    if (!refresh_) return;
    refresh_ = false;
    std::map<int, std::unique_ptr<Element>> old = std::move(children_);
    children_.clear();
    // Keyed children continue at the index where their key now is (an item inserted above
    // them must not hand their state to a neighbour).
    std::map<int, int> byKeyIndex;  // new index -> old index holding the same key
    std::vector<std::pair<int, WidgetPtr>> built;
    for (const auto& [i, e] : old) {
      if (i >= childCount) continue;
      built.emplace_back(i, buildWidget(i));
    }
    for (auto& [i, w] : built) {
      std::unique_ptr<Element>* source = nullptr;
      if (w->key()) {
        for (auto& [j, e] : old) {
          // Elements already taken leave null pointers, skipped here, so none is reused twice.
          if (e && e->widget().key() && keysEqual(e->widget().key(), w->key())) {
            source = &e;
            break;
          }
        }
      }
      if (!source) {
        auto it = old.find(i);
        if (it != old.end() && it->second &&
            !(it->second->widget().key() && !keysEqual(it->second->widget().key(), w->key()))) {
          source = &it->second;
        }
      }
      std::unique_ptr<Element> child = source ? std::move(*source) : nullptr;
      updateChild(child, w, i);
      children_[i] = std::move(child);
    }
    for (auto& [j, e] : old) {
      if (e) unmountChild(std::move(e));
    }
    // An element with no render object below it leaves its index out of the map.
    std::map<int, RenderBox*> boxes;
    for (const auto& [i, e] : children_) {
      if (RenderObject* ro = e->renderObjectBelow()) boxes[i] = static_cast<RenderBox*>(ro);
    }
    box().resetBoxes(std::move(boxes));
  }

  void ensureChild(int index) override {
    if (children_.count(index)) return;
    auto child = inflateWidget(buildWidget(index), index);
    children_[index] = std::move(child);
  }

  void removeChild(int index) override {
    auto it = children_.find(index);
    if (it == children_.end()) return;
    auto child = std::move(it->second);
    children_.erase(it);
    unmountChild(std::move(child));
  }

 protected:
  // A rebuild of this element, not only a new widget, reapplies the builder to existing children
  // at the next layout.
  void performRebuild() override {
    refresh_ = true;
    box().markNeedsLayout();
    RenderObjectElement::performRebuild();
  }

 private:
  RenderLazyViewport& box() { return static_cast<RenderLazyViewport&>(*renderObject()); }
  const LazyViewport& lazyWidget() const { return static_cast<const LazyViewport&>(*widget_); }

  // A throwing builder is reported and its item becomes an error widget, so one failing item does
  // not end the layout.
  WidgetPtr buildWidget(int index) {
    WidgetPtr w;
    try {
      if (lazyWidget().props.builder) w = lazyWidget().props.builder(*this, index);
    } catch (...) {
      FrameworkErrors::reportCurrent(FrameworkPhase::build,
                                     "building scroll view item " + std::to_string(index));
      w = makeErrorWidget(FrameworkErrors::describe(std::current_exception()));
    }
    // An item that builds nothing takes no space.
    if (!w) w = make<SizedBox>({.width = 0.0, .height = 0.0});
    return w;
  }

  std::map<int, std::unique_ptr<Element>> children_{};
  bool refresh_ = false;
};

}  // namespace

std::unique_ptr<Element> LazyViewport::createElement() const {
  return std::make_unique<LazyViewportElement>();
}

std::unique_ptr<RenderObject> LazyViewport::createRenderObject(BuildContext&) const {
  auto ro = std::make_unique<RenderLazyViewport>();
  ro->configure(props);
  return ro;
}

void LazyViewport::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderLazyViewport&>(ro).configure(props);
}

}  // namespace toolkit::scrolling_detail
