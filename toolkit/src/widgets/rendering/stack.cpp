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
  if (config_.fit == StackFit::expand) nonPositioned = BoxConstraints::tight(c.biggest());
  if (config_.fit == StackFit::passthrough) nonPositioned = c;

  bool hasNonPositioned = false;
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

void RenderStack::paint(PaintingContext& context, Offset offset) {
  if (config_.clip && overflows_) {
    context.canvas().save();
    context.canvas().clipRect(Rect::fromOffsetSize(offset, size_));
    RenderMultiChildBox::paint(context, offset);
    context.canvas().restore();
  } else {
    RenderMultiChildBox::paint(context, offset);
  }
}

}  // namespace toolkit
