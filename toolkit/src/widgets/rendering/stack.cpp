/*
 * Lays children on top of one another. Non-positioned children are laid out first and decide the
 * stack's size; then each child is placed either by alignment or, when positioned, by the edge and
 * size values in its parentData. performLayout records whether any child extends past the box, and
 * paint uses that record to decide on clipping. paint also skips children hidden under a later
 * child that covers the whole stack opaquely.
 */
#include "toolkit/widgets/rendering/stack.h"

#include <algorithm>

namespace toolkit {

void RenderStack::setConfig(const Config& c) {
  if (c == config_) return;
  config_ = c;
  markNeedsLayout();
}

void RenderStack::performLayout() {
  const BoxConstraints& c = constraints();
  BoxConstraints nonPositioned = c.loosen();
  // fit decides what non-positioned children get: loose constraints by default, exactly the
  // biggest size for expand, or the parent's constraints unchanged for passthrough.
  if (config_.fit == StackFit::expand) nonPositioned = BoxConstraints::tight(c.biggest());
  if (config_.fit == StackFit::passthrough) nonPositioned = c;

  bool hasNonPositioned = false;
  // Starting from the parent's minimum keeps the stack from ever being smaller than that minimum.
  double width = c.minWidth, height = c.minHeight;
  for (RenderBox* child : children_) {
    if (child->parentData.isPositioned()) continue;
    hasNonPositioned = true;
    child->layout(nonPositioned, true);
    width = std::max(width, child->size().width);
    height = std::max(height, child->size().height);
  }
  if (hasNonPositioned) {
    size_ = c.constrain({width, height});
  } else {
    const Size big = c.biggest();
    // With only positioned children, the stack fills a bounded parent, or takes the smallest size
    // when either max is infinite.
    size_ = (big.width < kInfinity && big.height < kInfinity) ? big : c.smallest();
  }

  overflows_ = false;
  for (RenderBox* child : children_) {
    BoxParentData& pd = child->parentData;
    if (!pd.isPositioned()) {
      pd.offset = config_.alignment.inscribe(size_, child->size());
    } else {
      BoxConstraints cc;
      if (pd.left && pd.right) {
        // Both edges fix the width; for example, a stack 300 wide with left 10 and right 20 gives
        // the child exactly 270. pd.width is used only when both edges are not set.
        cc = cc.tighten(std::max(0.0, size_.width - *pd.right - *pd.left));
      } else if (pd.width) {
        cc = cc.tighten(std::max(0.0, *pd.width));
      }
      if (pd.top && pd.bottom) {
        cc = cc.tighten(-1, std::max(0.0, size_.height - *pd.bottom - *pd.top));
      } else if (pd.height) {
        cc = cc.tighten(-1, std::max(0.0, *pd.height));
      }
      child->layout(cc, true);
      const Offset aligned = config_.alignment.inscribe(size_, child->size());
      double x = aligned.dx, y = aligned.dy;
      // Explicit edges override the alignment on each axis separately. A right edge places the
      // child so that its right side sits that far from the stack's right side.
      if (pd.left) {
        x = *pd.left;
      } else if (pd.right) {
        x = size_.width - *pd.right - child->size().width;
      }
      if (pd.top) {
        y = *pd.top;
      } else if (pd.bottom) {
        y = size_.height - *pd.bottom - child->size().height;
      }
      pd.offset = {x, y};
    }
    const Rect r = Rect::fromOffsetSize(pd.offset, child->size());
    if (r.left < 0 || r.top < 0 || r.right > size_.width || r.bottom > size_.height) {
      overflows_ = true;
    }
  }
}

namespace {
bool fills(const RenderBox& child, Size size) {
  // A child counts as covering only if it sits at the origin, has exactly the stack's size and
  // paints opaquely.
  return child.offset() == Offset{} && child.size() == size && child.paintsOpaqueCover();
}
}  // namespace

bool RenderStack::paintsOpaqueCover() const {
  for (const RenderBox* c : children_) {
    if (fills(*c, size_)) return true;
  }
  return false;
}

void RenderStack::paint(PaintingContext& context, Offset offset) {
  Canvas& canvas = context.canvas();
  // Children under one that hides the whole stack (the pages under the top route) never show.
  size_t first = 0;
  const Rect rect = Rect::fromOffsetSize(offset, size_);
  // Scans from the top child down to index 1 for the topmost full cover. Painting starts there
  // only if the rect lands on whole pixels, since a partly covered edge pixel would let what is
  // below show.
  for (size_t i = children_.size(); i-- > 1;) {
    if (fills(*children_[i], size_)) {
      if (canvas.coversWholePixels(rect)) first = i;
      break;
    }
  }
  const bool clip = config_.clip && overflows_;
  if (clip) {
    canvas.save();
    canvas.clipRect(rect);
  }
  for (size_t i = first; i < children_.size(); ++i)
    context.paintChild(*children_[i], offset + childPaintOffset(*children_[i]));
  if (clip) canvas.restore();
}

}  // namespace toolkit
