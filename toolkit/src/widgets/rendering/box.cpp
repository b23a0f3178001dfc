/*
 * Implements box layout: constraints that clamp sizes, a hit-test result that records each box it
 * hits, and render boxes with one child or many. layout() works out whether the box is a relayout
 * boundary and skips work when nothing has changed. runLayout() calls the subclass's
 * performLayout, clamps the size it set, and marks own paint only when needed. Hit testing asks a
 * box's children before the box adds itself, so the recorded path runs innermost first. Proxy
 * boxes pass constraints, painting, hit tests and intrinsic sizes to one child; multi-child boxes
 * keep an ordered list that sets paint and hit-test order.
 */
#include "toolkit/widgets/rendering/box.h"

#include <algorithm>
#include <cstdio>

#include "toolkit/widgets/framework/errors.h"

namespace toolkit {

// ---- BoxConstraints -------------------------------------------------------------------------

Size BoxConstraints::constrainSizeAndAttemptToPreserveAspectRatio(Size s) const {
  // Tight constraints allow exactly one size, so the requested size is ignored.
  if (isTight()) return smallest();
  double w = s.width, h = s.height;
  if (w <= 0 || h <= 0) return constrain(s);
  const double ratio = w / h;
  // Each step fits one bound and rescales the other side. For example, 200x100 (ratio 2) under a
  // 100x100 maximum becomes 100x50. A later minimum can push a side past its maximum again, and
  // then the final constrain wins over the ratio.
  if (w > maxWidth) {
    w = maxWidth;
    h = w / ratio;
  }
  if (h > maxHeight) {
    h = maxHeight;
    w = h * ratio;
  }
  if (w < minWidth) {
    w = minWidth;
    h = w / ratio;
  }
  if (h < minHeight) {
    h = minHeight;
    w = h * ratio;
  }
  return constrain({w, h});
}

// snprintf truncates rather than overruns if the text outgrows the buffer.
std::string BoxConstraints::toString() const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "BoxConstraints(%g<=w<=%g, %g<=h<=%g)", minWidth, maxWidth,
                minHeight, maxHeight);
  return buf;
}

// ---- HitTestResult --------------------------------------------------------------------------

void HitTestResult::add(RenderBox& target, Offset local) {
  // The alive token lets later users of the path tell whether the box has since been destroyed.
  // The third value is global position minus scaled local position: global (30,40), local (10,5)
  // and scale 2 give (10,30).
  path_.push_back(
      HitTestEntry{&target, target.aliveToken(), globalPosition_ - local * scale, scale});
}

// ---- RenderBox ------------------------------------------------------------------------------

void RenderBox::layout(const BoxConstraints& c, bool parentUsesSize) {
  // A box is a boundary when its size cannot affect the parent: the parent ignores it, the
  // constraints are tight, or there is no parent. Layout marks then stop at this box instead of
  // climbing further.
  const bool boundary = !parentUsesSize || c.isTight() || parent_ == nullptr;
  isRelayoutBoundary_ = boundary;
  // Clean, already sized and given the same constraints: the last layout still holds.
  if (!needsLayout_ && hasSize_ && c == constraints_) return;
  constraints_ = c;
  runLayout();
}

// Reruns layout with the stored constraints, for a node queued on its own as a relayout boundary.
void RenderBox::layoutWithoutResize() {
  runLayout();
}

void RenderBox::runLayout() {
  const bool hadSize = hasSize_;
  const Size before = size_;
  try {
    performLayout();
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::layout, "laying out " + typeName());
    size_ = constraints_.smallest();
  }
  // Keep the box inside its constraints whatever the subclass did; a box larger than its
  // parent allows would overlap its neighbours.
  size_ = constraints_.constrain(size_);
  hasSize_ = true;
  needsLayout_ = false;
  // Laid out again only because a descendant was, at the same size, it draws what it drew;
  // descendants that moved or changed repaint themselves.
  if (layoutMarkedItself_ || !hadSize || size_ != before) markNeedsOwnPaint();
  // Reset here because markNeedsLayout sets it on every call.
  layoutMarkedItself_ = false;
}

// Boxes that do not override these report no intrinsic extent.
double RenderBox::computeMinIntrinsicWidth(double) const {
  return 0;
}
double RenderBox::computeMaxIntrinsicWidth(double) const {
  return 0;
}
double RenderBox::computeMinIntrinsicHeight(double) const {
  return 0;
}
double RenderBox::computeMaxIntrinsicHeight(double) const {
  return 0;
}

bool RenderBox::hitTest(HitTestResult& result, Offset position) {
  // Points outside the box miss even where a child paints beyond it.
  if (!size_.contains(position)) return false;
  if (hitTestChildren(result, position) || hitTestSelf(position)) {
    result.add(*this, position);
    return true;
  }
  return false;
}

Offset RenderBox::localToGlobal(Offset local) const {
  Offset o = local;
  const RenderBox* box = this;
  // Adds each box's paint offset within its parent while the parent is a RenderBox; the walk stops
  // at the first ancestor that is not one.
  while (const auto* parent = dynamic_cast<const RenderBox*>(box->parent_)) {
    o = o + parent->childPaintOffset(*box);
    box = parent;
  }
  return o;
}

// ---- RenderProxyBox -------------------------------------------------------------------------

void RenderProxyBox::setChild(RenderBox* child) {
  // Setting the same child again returns early, so no drop and adopt and no layout mark.
  if (child_ == child) return;
  if (child_) dropChild(*child_);
  child_ = child;
  if (child_) {
    // A proxy's child sits at the parent's origin.
    child_->parentData.offset = {};
    adoptChild(*child_);
  }
}

void RenderProxyBox::performLayout() {
  if (child_) {
    // Constraints pass through unchanged, and parentUsesSize is true because the proxy takes the
    // child's size.
    child_->layout(constraints(), true);
    size_ = child_->size();
  } else {
    size_ = constraints().smallest();
  }
}

void RenderProxyBox::paint(PaintingContext& context, Offset offset) {
  if (child_) context.paintChild(*child_, offset + childPaintOffset(*child_));
}

bool RenderProxyBox::hitTestChildren(HitTestResult& result, Offset position) {
  return child_ && child_->hitTest(result, position - childPaintOffset(*child_));
}

double RenderProxyBox::computeMinIntrinsicWidth(double h) const {
  return child_ ? child_->getMinIntrinsicWidth(h) : 0;
}
double RenderProxyBox::computeMaxIntrinsicWidth(double h) const {
  return child_ ? child_->getMaxIntrinsicWidth(h) : 0;
}
double RenderProxyBox::computeMinIntrinsicHeight(double w) const {
  return child_ ? child_->getMinIntrinsicHeight(w) : 0;
}
double RenderProxyBox::computeMaxIntrinsicHeight(double w) const {
  return child_ ? child_->getMaxIntrinsicHeight(w) : 0;
}

// A translucent box adds itself even when nothing inside was hit, yet returns false, so siblings
// painted beneath it are still tested.
bool RenderProxyBoxWithHitTestBehavior::hitTest(HitTestResult& result, Offset position) {
  if (!size_.contains(position)) return false;
  const bool hit = hitTestChildren(result, position) || hitTestSelf(position);
  if (hit || behavior_ == HitTestBehavior::translucent) result.add(*this, position);
  return hit;
}

// ---- RenderMultiChildBox --------------------------------------------------------------------

void RenderMultiChildBox::setChildren(std::vector<RenderBox*> children) {
  // An identical list returns without a layout mark.
  if (children == children_) return;
  for (RenderBox* old : children_) {
    // Only children missing from the new list are dropped; those that stay keep their state.
    if (std::find(children.begin(), children.end(), old) == children.end()) dropChild(*old);
  }
  for (RenderBox* c : children) {
    // Only children not already attached here are adopted.
    if (c->parent() != this) adoptChild(*c);
  }
  children_ = std::move(children);
  markNeedsLayout();
}

void RenderMultiChildBox::insertChild(RenderBox& child, size_t index) {
  // An index past the end inserts at the end.
  children_.insert(children_.begin() + std::min(index, children_.size()), &child);
  adoptChild(child);
}

void RenderMultiChildBox::removeChild(RenderBox& child) {
  auto it = std::find(children_.begin(), children_.end(), &child);
  // Removing a box that is not a child does nothing.
  if (it == children_.end()) return;
  children_.erase(it);
  dropChild(child);
}

void RenderMultiChildBox::visitChildren(FunctionRef<void(RenderObject&)> visitor) const {
  for (RenderBox* c : children_)
    visitor(*c);
}

void RenderMultiChildBox::paint(PaintingContext& context, Offset offset) {
  for (RenderBox* c : children_)
    context.paintChild(*c, offset + childPaintOffset(*c));
}

bool RenderMultiChildBox::hitTestChildren(HitTestResult& result, Offset position) {
  // Later children paint on top, so they are asked first.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    // The first child that reports a hit ends the search.
    if ((*it)->hitTest(result, position - childPaintOffset(**it))) return true;
  }
  return false;
}

}  // namespace toolkit
