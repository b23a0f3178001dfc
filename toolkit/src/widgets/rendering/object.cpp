#include "toolkit/widgets/rendering/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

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

void PaintingContext::paintChild(RenderObject& child, Offset offset) {
  const int saveCount = canvas_.saveCount();
  try {
    child.paint(*this, offset);
  } catch (...) {
    canvas_.restoreToCount(saveCount);
    FrameworkErrors::reportCurrent(FrameworkPhase::paint, "painting " + child.typeName());
  }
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
  if (needsLayout_) return;
  needsLayout_ = true;
  if (!isRelayoutBoundary_ && parent_) {
    parent_->markNeedsLayout();
  } else if (owner_) {
    owner_->addNodeNeedingLayout(*this);
  }
}

void RenderObject::markNeedsPaint() {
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
