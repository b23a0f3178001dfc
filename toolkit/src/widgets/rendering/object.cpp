#include "toolkit/widgets/rendering/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "toolkit/widgets/framework/errors.h"

namespace toolkit {

// ---- PipelineOwner --------------------------------------------------------------------------

void PipelineOwner::addNodeNeedingLayout(RenderObject& node) {
  if (node.inLayoutList_) return;
  node.inLayoutList_ = true;
  const bool wasClean = nodesNeedingLayout_.empty();
  nodesNeedingLayout_.push_back(&node);
  if (wasClean && !flushing_ && onNeedVisualUpdate) onNeedVisualUpdate();
}

void PipelineOwner::removeNodeNeedingLayout(RenderObject& node) {
  auto it = std::find(nodesNeedingLayout_.begin(), nodesNeedingLayout_.end(), &node);
  if (it != nodesNeedingLayout_.end()) *it = nullptr;
  node.inLayoutList_ = false;
}

void PipelineOwner::requestPaint() {
  if (needsPaint_) return;
  needsPaint_ = true;
  if (onNeedVisualUpdate) onNeedVisualUpdate();
}

void PipelineOwner::addDamage(const Rect& deviceRect) {
  if (deviceRect.isEmpty()) return;
  Rect r = deviceRect;
  // Overlapping rects become one; many small ones become their bounding box, as a clip of a few
  // rects is what keeps the frame's clipping cheap.
  for (size_t i = 0; i < damage_.size();) {
    if (damage_[i].overlaps(r)) {
      r = r.expandToInclude(damage_[i]);
      damage_[i] = damage_.back();
      damage_.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  damage_.push_back(r);
  constexpr size_t kMostRects = 12;
  if (damage_.size() > kMostRects) {
    Rect all = damage_.front();
    for (const Rect& d : damage_)
      all = all.expandToInclude(d);
    damage_.assign(1, all);
  }
}

std::vector<Rect> PipelineOwner::takeDamage() {
  return std::exchange(damage_, {});
}

void PipelineOwner::flushLayout() {
  flushing_ = true;
  auto byDepth = [](RenderObject* a, RenderObject* b) {
    if (!a || !b) return a != nullptr && b == nullptr;
    return a->depth() < b->depth();
  };
  std::stable_sort(nodesNeedingLayout_.begin(), nodesNeedingLayout_.end(), byDepth);
  // Entries stay in the member list while it is processed, so that objects destroyed during
  // layout (a layout builder's old subtree) can null their own entries.
  for (size_t i = 0; i < nodesNeedingLayout_.size(); ++i) {
    RenderObject* node = nodesNeedingLayout_[i];
    if (!node) continue;
    nodesNeedingLayout_[i] = nullptr;
    node->inLayoutList_ = false;
    const size_t before = nodesNeedingLayout_.size();
    // A node laid out by an ancestor earlier in this pass is clean by now.
    if (node->needsLayout_ && node->owner_ == this) {
      try {
        node->layoutWithoutResize();
      } catch (...) {
        FrameworkErrors::reportCurrent(FrameworkPhase::layout, "laying out " + node->typeName());
      }
    }
    if (nodesNeedingLayout_.size() != before) {
      std::stable_sort(nodesNeedingLayout_.begin() + i + 1, nodesNeedingLayout_.end(), byDepth);
    }
  }
  nodesNeedingLayout_.clear();
  flushing_ = false;
}

// ---- PaintingContext ------------------------------------------------------------------------

namespace {

// The whole device pixels that r touches. The canvas's bounds already hold what reaches past
// geometry (stroke joins, blur, glyph overhang); antialiasing stays inside them.
Rect roundOut(const Rect& r) {
  if (r.isEmpty()) return {};
  return {std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom)};
}

Rect unite(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return a.expandToInclude(b);
}

std::uint64_t nextPass() {
  static std::uint64_t passes = 0;
  return ++passes;
}

}  // namespace

PaintingContext::PaintingContext(Canvas& canvas, bool record)
    : canvas_(canvas), record_(record), pass_(nextPass()) {}

PaintingContext::PaintingContext(Canvas& canvas, std::span<const Rect> damage)
    : canvas_(canvas), damage_(damage.begin(), damage.end()), partial_(true), pass_(nextPass()) {}

void PaintingContext::paintGuarded(RenderObject& child, Offset offset) {
  const int saveCount = canvas_.saveCount();
  try {
    child.paint(*this, offset);
  } catch (...) {
    canvas_.restoreToCount(saveCount);
    FrameworkErrors::reportCurrent(FrameworkPhase::paint, "painting " + child.typeName());
  }
}

bool PaintingContext::touchesDamage(const Rect& r) const {
  return std::any_of(damage_.begin(), damage_.end(), [&](const Rect& d) { return d.overlaps(r); });
}

bool PaintingContext::insideDamage(const Rect& r) const {
  return std::any_of(damage_.begin(), damage_.end(), [&](const Rect& d) {
    return d.left <= r.left && d.top <= r.top && d.right >= r.right && d.bottom >= r.bottom;
  });
}

void PaintingContext::mustRepaint(const Rect& r) {
  if (partial_ && !r.isEmpty() && !insideDamage(r)) overflow_.push_back(r);
}

void PaintingContext::claimClip() {
  childrenInk_.back() = unite(childrenInk_.back(), canvas_.treeClipBounds());
}

void PaintingContext::forgetUnpaintedChildren(RenderObject& parent) {
  // A child painted before that its parent no longer paints (culled, hidden) leaves pixels
  // nothing else repaints.
  parent.visitChildren([this](RenderObject& c) {
    RenderObject::PaintRecord& r = c.painted_;
    if (!r.valid || r.pass == pass_) return;
    mustRepaint(r.covered);
    r.valid = false;
  });
}

// Painted in its stead: its marks, and its descendants', are served.
void PaintingContext::clearPaintMarks(RenderObject& o) {
  o.needsPaint_ = false;
  o.needsOwnPaint_ = false;
  if (!o.subtreeNeedsPaint_) return;
  o.subtreeNeedsPaint_ = false;
  o.visitChildren([](RenderObject& c) { clearPaintMarks(c); });
}

void PaintingContext::paintChild(RenderObject& child, Offset offset) {
  if (!record_) {
    paintGuarded(child, offset);
    return;
  }
  paintRecorded(
      child, offset, [&] { paintGuarded(child, offset); }, /*ownPaint=*/true);
}

void PaintingContext::paintChildAs(RenderObject& child, Offset offset, FunctionRef<void()> draw) {
  if (!record_) {
    draw();
    return;
  }
  paintRecorded(child, offset, draw, /*ownPaint=*/false);
}

void PaintingContext::paintRecorded(RenderObject& child, Offset offset, FunctionRef<void()> paint,
                                    bool ownPaint) {
  RenderObject::PaintRecord& record = child.painted_;
  const Matrix matrix = canvas_.totalMatrix();
  const Rect clip = canvas_.treeClipBounds();
  const bool samePlace =
      record.valid && record.matrix == matrix && record.offset == offset && record.clip == clip;
  if (partial_ && samePlace && !child.subtreeNeedsPaint_ && !touchesDamage(record.covered)) {
    // Its pixels from the last frame are still right, and nothing it would paint is inside
    // the clip.
    record.pass = pass_;
    childrenInk_.back() = unite(childrenInk_.back(), record.covered);
    return;
  }
  const bool whole = child.needsPaint_ || !samePlace;
  const bool own = child.needsOwnPaint_;
  // Cleared first: a mark made while it paints is for the frame's next pass (or the next frame).
  if (ownPaint) {
    child.needsPaint_ = false;
    child.needsOwnPaint_ = false;
    child.subtreeNeedsPaint_ = false;
  } else {
    clearPaintMarks(child);
  }
  // The canvas's ink gathers what the child draws itself; its children's go to its own entry.
  const Rect outer = canvas_.inkBounds();
  canvas_.resetInk();
  childrenInk_.emplace_back();
  paint();
  forgetUnpaintedChildren(child);
  const Rect drawn = roundOut(canvas_.inkBounds());
  const Rect covered = unite(drawn, childrenInk_.back());
  childrenInk_.pop_back();
  // A mark it made while painting (a scrollbar's thumb following an extent learnt after
  // layout) damaged what it showed before; what it shows now goes with it into the next pass.
  if (whole || child.needsPaint_) {
    mustRepaint(covered);
  } else if (own || child.needsOwnPaint_) {
    mustRepaint(drawn);
  }
  // Moved without a mark: where it was must be repainted too.
  if (record.valid && !samePlace) mustRepaint(record.covered);
  record = {covered, drawn, matrix, offset, clip, pass_, true};
  canvas_.resetInk(outer);
  childrenInk_.back() = unite(childrenInk_.back(), covered);
}

// ---- RenderObject ---------------------------------------------------------------------------

RenderObject::~RenderObject() {
  if (inLayoutList_ && owner_) owner_->removeNodeNeedingLayout(*this);
}

std::string RenderObject::typeName() const {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : typeid(*this).name();
  std::free(d);
  constexpr std::string_view ns = "toolkit::";
  if (name.rfind(ns, 0) == 0) name.erase(0, ns.size());
  return name;
}

std::weak_ptr<void> RenderObject::aliveToken() {
  if (!alive_) alive_ = std::make_shared<char>(0);
  return alive_;
}

void RenderObject::markNeedsLayout() {
  layoutMarkedItself_ = true;
  markLayoutFromChild();
}

void RenderObject::markLayoutFromChild() {
  if (needsLayout_) return;
  needsLayout_ = true;
  if (!isRelayoutBoundary_ && parent_) {
    parent_->markLayoutFromChild();
  } else if (owner_) {
    owner_->addNodeNeedingLayout(*this);
  }
}

void RenderObject::markNeedsPaint() {
  if (owner_ && painted_.valid) owner_->addDamage(painted_.covered);
  needsPaint_ = true;
  markSubtreeNeedsPaint();
}

void RenderObject::markNeedsOwnPaint() {
  if (owner_ && painted_.valid) owner_->addDamage(painted_.own);
  needsOwnPaint_ = true;
  markSubtreeNeedsPaint();
}

void RenderObject::markSubtreeNeedsPaint() {
  for (RenderObject* o = this; o && !o->subtreeNeedsPaint_; o = o->parent_)
    o->subtreeNeedsPaint_ = true;
  if (owner_) owner_->requestPaint();
}

void RenderObject::scheduleInitialLayout() {
  needsLayout_ = true;
  isRelayoutBoundary_ = true;
  if (owner_) owner_->addNodeNeedingLayout(*this);
}

void RenderObject::adoptChild(RenderObject& child) {
  child.parent_ = this;
  if (child.depth_ != depth_ + 1) {
    child.depth_ = depth_ + 1;
    child.redepthChildren();
  }
  if (owner_) child.attach(*owner_);
  markNeedsLayout();
}

void RenderObject::dropChild(RenderObject& child) {
  // What it showed goes with it.
  if (owner_ && child.painted_.valid) owner_->addDamage(child.painted_.covered);
  child.painted_.valid = false;
  child.parent_ = nullptr;
  child.detach();
  markNeedsLayout();
}

void RenderObject::redepthChildren() {
  visitChildren([this](RenderObject& c) {
    if (c.depth_ != depth_ + 1) {
      c.depth_ = depth_ + 1;
      c.redepthChildren();
    }
  });
}

void RenderObject::attach(PipelineOwner& owner) {
  owner_ = &owner;
  // Dirty while detached: a boundary must be queued itself, others ride on the parent's mark.
  if (needsLayout_ && isRelayoutBoundary_ && parent_ == nullptr) owner.addNodeNeedingLayout(*this);
  visitChildren([&](RenderObject& c) { c.attach(owner); });
}

void RenderObject::detach() {
  if (inLayoutList_ && owner_) owner_->removeNodeNeedingLayout(*this);
  owner_ = nullptr;
  visitChildren([](RenderObject& c) { c.detach(); });
}

}  // namespace toolkit
