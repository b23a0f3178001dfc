/*
 * Single-child render boxes, each changing one aspect of its child: the constraints it gets, where
 * it sits, how it is painted, or how hits reach it. The setters compare against the stored value
 * and return early when nothing changed; otherwise they mark layout or only paint as dirty,
 * depending on what the value affects. performLayout lays out the child and writes size_, and
 * positioning boxes also store the child's offset in parentData, which paint and hit testing read
 * later. RenderFittedBox recomputes its scale and origin from applyBoxFit each time paint or hit
 * testing needs them.
 */
#include "toolkit/widgets/rendering/proxy_box.h"

#include <stdexcept>

#include "toolkit/painting/paragraph.h"

namespace toolkit {

// ---- constrained / limited ------------------------------------------------------------------

void RenderConstrainedBox::setAdditionalConstraints(const BoxConstraints& c) {
  // Equal constraints return without scheduling a relayout.
  if (c == additional_) return;
  additional_ = c;
  markNeedsLayout();
}

void RenderConstrainedBox::performLayout() {
  // Merges the extra constraints with the parent's through enforce. The child gets the result and
  // this box takes the child's size; with no child, it takes the smallest size the result allows.
  const BoxConstraints c = additional_.enforce(constraints());
  if (child_) {
    child_->layout(c, true);
    size_ = child_->size();
  } else {
    size_ = c.constrain({0, 0});
  }
}

double RenderConstrainedBox::computeMinIntrinsicWidth(double h) const {
  // A bounded, tight extra width fixes the answer regardless of the child. Otherwise the child's
  // intrinsic width is clamped to the extra constraints.
  if (additional_.hasBoundedWidth() && additional_.hasTightWidth()) return additional_.minWidth;
  return additional_.constrainWidth(RenderProxyBox::computeMinIntrinsicWidth(h));
}
double RenderConstrainedBox::computeMaxIntrinsicWidth(double h) const {
  if (additional_.hasBoundedWidth() && additional_.hasTightWidth()) return additional_.minWidth;
  return additional_.constrainWidth(RenderProxyBox::computeMaxIntrinsicWidth(h));
}
double RenderConstrainedBox::computeMinIntrinsicHeight(double w) const {
  if (additional_.hasBoundedHeight() && additional_.hasTightHeight()) return additional_.minHeight;
  return additional_.constrainHeight(RenderProxyBox::computeMinIntrinsicHeight(w));
}
double RenderConstrainedBox::computeMaxIntrinsicHeight(double w) const {
  if (additional_.hasBoundedHeight() && additional_.hasTightHeight()) return additional_.minHeight;
  return additional_.constrainHeight(RenderProxyBox::computeMaxIntrinsicHeight(w));
}

void RenderLimitedBox::setLimits(double maxWidth, double maxHeight) {
  if (maxWidth == maxWidth_ && maxHeight == maxHeight_) return;
  maxWidth_ = maxWidth;
  maxHeight_ = maxHeight;
  markNeedsLayout();
}

void RenderLimitedBox::performLayout() {
  const BoxConstraints& c = constraints();
  // Limits apply only to an axis the parent leaves unbounded, and are clamped into the parent's
  // range there. For example, parent max width infinity with maxWidth_ 100 gives the child max
  // width 100, while a bounded axis keeps the parent's max.
  const BoxConstraints limited{
      c.minWidth, c.hasBoundedWidth() ? c.maxWidth : c.constrainWidth(maxWidth_), c.minHeight,
      c.hasBoundedHeight() ? c.maxHeight : c.constrainHeight(maxHeight_)};
  if (child_) {
    child_->layout(limited, true);
    // The final size is constrained by the parent's constraints, not by the limited ones.
    size_ = c.constrain(child_->size());
  } else {
    size_ = limited.constrain({0, 0});
  }
}

// ---- padding --------------------------------------------------------------------------------

void RenderPadding::setPadding(const EdgeInsets& p) {
  if (p == padding_) return;
  padding_ = p;
  markNeedsLayout();
}

void RenderPadding::performLayout() {
  const BoxConstraints& c = constraints();
  if (!child_) {
    // With no child the box still takes the padding's own extent. For example, insets of 8 left
    // and 8 right give width 16 before clamping.
    size_ = c.constrain({padding_.horizontal(), padding_.vertical()});
    return;
  }
  // The child is laid out in the space left after the padding and placed at the top-left inset.
  // This box's size is the child's size plus the padding, clamped to the parent.
  child_->layout(c.deflate(padding_), true);
  child_->parentData.offset = padding_.topLeft();
  size_ = c.constrain(
      {child_->size().width + padding_.horizontal(), child_->size().height + padding_.vertical()});
}

double RenderPadding::computeMinIntrinsicWidth(double h) const {
  // The extent offered to the child on the other axis loses the padding, floored at 0 so a small h
  // never becomes negative.
  return padding_.horizontal() +
         (child_ ? child_->getMinIntrinsicWidth(std::max(0.0, h - padding_.vertical())) : 0);
}
double RenderPadding::computeMaxIntrinsicWidth(double h) const {
  return padding_.horizontal() +
         (child_ ? child_->getMaxIntrinsicWidth(std::max(0.0, h - padding_.vertical())) : 0);
}
double RenderPadding::computeMinIntrinsicHeight(double w) const {
  return padding_.vertical() +
         (child_ ? child_->getMinIntrinsicHeight(std::max(0.0, w - padding_.horizontal())) : 0);
}
double RenderPadding::computeMaxIntrinsicHeight(double w) const {
  return padding_.vertical() +
         (child_ ? child_->getMaxIntrinsicHeight(std::max(0.0, w - padding_.horizontal())) : 0);
}

// ---- align ----------------------------------------------------------------------------------

void RenderPositionedBox::configure(Alignment a, std::optional<double> wf,
                                    std::optional<double> hf) {
  if (a == alignment_ && wf == widthFactor_ && hf == heightFactor_) return;
  alignment_ = a;
  widthFactor_ = wf;
  heightFactor_ = hf;
  markNeedsLayout();
}

void RenderPositionedBox::performLayout() {
  const BoxConstraints& c = constraints();
  // An axis shrink-wraps when a factor is given or the parent leaves it unbounded. Otherwise the
  // box asks for infinity, which constrain reduces to the parent's max.
  const bool shrinkW = widthFactor_.has_value() || !c.hasBoundedWidth();
  const bool shrinkH = heightFactor_.has_value() || !c.hasBoundedHeight();
  if (!child_) {
    size_ = c.constrain({shrinkW ? 0 : kInfinity, shrinkH ? 0 : kInfinity});
    return;
  }
  // Loose constraints let the child be smaller than this box, so the alignment has room to place
  // it.
  child_->layout(c.loosen(), true);
  const Size cs = child_->size();
  // For example, a child 40 wide with widthFactor 2 makes the box 80 wide; with no factor but an
  // unbounded width, the box is just the child's width.
  size_ = c.constrain({shrinkW ? cs.width * widthFactor_.value_or(1) : kInfinity,
                       shrinkH ? cs.height * heightFactor_.value_or(1) : kInfinity});
  child_->parentData.offset = alignment_.inscribe(size_, cs);
}

// ---- aspect ratio ---------------------------------------------------------------------------

void RenderAspectRatio::setAspectRatio(double ratio) {
  // Zero, negative and NaN ratios all fail the test and become a tiny positive value, so ratio_ is
  // never zero when used as a divisor.
  if (!(ratio > 0)) ratio = 1e-9;
  if (ratio == ratio_) return;
  ratio_ = ratio;
  markNeedsLayout();
}

void RenderAspectRatio::performLayout() {
  const BoxConstraints& c = constraints();
  Size s;
  // Tight constraints leave no choice, and the ratio is ignored.
  if (c.isTight()) {
    s = c.smallest();
  } else {
    // Starts from the max width, or from the max height when the width is unbounded, then clamps
    // each bound in turn and recomputes the other side from ratio_. For example, with ratio 2 and
    // max 300x100, w 300 gives h 150, which exceeds 100, so h becomes 100 and w becomes 200.
    double w = c.maxWidth, h;
    if (std::isfinite(w)) {
      h = w / ratio_;
    } else {
      h = c.maxHeight;
      w = h * ratio_;
    }
    // When both axes are unbounded there is no finite starting size, so layout throws.
    if (!std::isfinite(w) || !std::isfinite(h)) {
      throw std::logic_error("AspectRatio needs a bounded width or height");
    }
    if (w > c.maxWidth) {
      w = c.maxWidth;
      h = w / ratio_;
    }
    if (h > c.maxHeight) {
      h = c.maxHeight;
      w = h * ratio_;
    }
    if (w < c.minWidth) {
      w = c.minWidth;
      h = w / ratio_;
    }
    if (h < c.minHeight) {
      h = c.minHeight;
      w = h * ratio_;
    }
    // The final constrain covers the case where fixing one bound pushed the other side past its
    // limit.
    s = c.constrain({w, h});
  }
  size_ = s;
  // The child is forced to exactly the chosen size.
  if (child_) child_->layout(BoxConstraints::tight(s));
}

// ---- fitted box -----------------------------------------------------------------------------

Size applyBoxFit(BoxFit fit, Size in, Size out) {
  // An empty or negative size on either side yields zero, which also keeps the divisions below
  // away from zero.
  if (in.width <= 0 || in.height <= 0 || out.width <= 0 || out.height <= 0) return {0, 0};
  // sx and sy are the factors that stretch the input to the output on each axis. For example, in
  // 100x50 and out 200x200 give sx 2 and sy 4, so contain scales by 2 to 200x100, and cover scales
  // by 4 to 400x200.
  const double sx = out.width / in.width, sy = out.height / in.height;
  switch (fit) {
    case BoxFit::fill:
      return out;
    case BoxFit::contain: {
      const double s = std::min(sx, sy);
      return {in.width * s, in.height * s};
    }
    case BoxFit::cover: {
      const double s = std::max(sx, sy);
      return {in.width * s, in.height * s};
    }
    case BoxFit::fitWidth:
      return {out.width, in.height * sx};
    case BoxFit::fitHeight:
      return {in.width * sy, out.height};
    case BoxFit::none:
      return in;
    case BoxFit::scaleDown: {
      // Like contain, but the factor is capped at 1, so the child is never enlarged.
      const double s = std::min(1.0, std::min(sx, sy));
      return {in.width * s, in.height * s};
    }
  }
  return out;
}

void RenderFittedBox::configure(BoxFit fit, Alignment alignment, bool clip) {
  if (fit == fit_ && alignment == alignment_ && clip == clip_) return;
  fit_ = fit;
  alignment_ = alignment;
  clip_ = clip;
  markNeedsLayout();
}

void RenderFittedBox::performLayout() {
  if (!child_) {
    size_ = constraints().smallest();
    return;
  }
  // The child is laid out with default-constructed constraints, independent of the parent's. This
  // box then picks a size within its own constraints that tries to keep the child's aspect ratio.
  child_->layout(BoxConstraints{}, true);
  size_ = constraints().constrainSizeAndAttemptToPreserveAspectRatio(child_->size());
}

double RenderFittedBox::scaleX() const {
  const Size cs = child_->size();
  // The scale is the fitted width over the child's width; for example, a child 100 wide fitted to
  // 250 gives 2.5. A child of zero width gives 0.
  return cs.width > 0 ? applyBoxFit(fit_, cs, size_).width / cs.width : 0;
}
double RenderFittedBox::scaleY() const {
  const Size cs = child_->size();
  return cs.height > 0 ? applyBoxFit(fit_, cs, size_).height / cs.height : 0;
}
Offset RenderFittedBox::childOrigin() const {
  // The offset that places the fitted child rectangle inside this box according to alignment_.
  return alignment_.inscribe(size_, applyBoxFit(fit_, child_->size(), size_));
}

void RenderFittedBox::paint(PaintingContext& context, Offset offset) {
  // Nothing is painted when either size is empty, which also avoids scaling the canvas by 0.
  if (!child_ || child_->size().isEmpty() || size_.isEmpty()) return;
  Canvas& canvas = context.canvas();
  canvas.save();
  if (clip_) canvas.clipRect(Rect::fromOffsetSize(offset, size_));
  const Offset o = offset + childOrigin();
  // The canvas is translated and then scaled, so the child paints at its own origin in scaled
  // coordinates. paintChild therefore gets a zero offset.
  canvas.translate(o.dx, o.dy);
  canvas.scale(scaleX(), scaleY());
  context.paintChild(*child_, {});
  canvas.restore();
}

bool RenderFittedBox::hitTestChildren(HitTestResult& result, Offset position) {
  if (!child_ || child_->size().isEmpty() || size_.isEmpty()) return false;
  const double sx = scaleX(), sy = scaleY();
  // A non-positive scale would make the division below meaningless, so it counts as a miss.
  if (sx <= 0 || sy <= 0) return false;
  const Offset p = position - childOrigin();
  // result.scale is multiplied for the child's test and restored afterwards. Entries added by the
  // child see the combined scale, and later siblings do not.
  const double saved = result.scale;
  result.scale = saved * sx;
  // The position is mapped into child coordinates by subtracting the origin and dividing by the
  // scale.
  const bool hit = child_->hitTest(result, {p.dx / sx, p.dy / sy});
  result.scale = saved;
  return hit;
}

// ---- constraints transform ------------------------------------------------------------------

void RenderConstraintsTransformBox::configure(Transform t, Alignment alignment, bool clip) {
  // There is no equality check, so every configure call schedules a layout.
  transform_ = t;
  alignment_ = alignment;
  clip_ = clip;
  markNeedsLayout();
}

void RenderConstraintsTransformBox::performLayout() {
  const BoxConstraints& c = constraints();
  BoxConstraints cc = c;
  // The unconstrained flags first drop the parent's bounds on that axis; explicit min and max
  // values then override them.
  if (transform_.unconstrainedWidth) cc.minWidth = 0, cc.maxWidth = kInfinity;
  if (transform_.unconstrainedHeight) cc.minHeight = 0, cc.maxHeight = kInfinity;
  if (transform_.minWidth) cc.minWidth = *transform_.minWidth;
  if (transform_.maxWidth) cc.maxWidth = *transform_.maxWidth;
  if (transform_.minHeight) cc.minHeight = *transform_.minHeight;
  if (transform_.maxHeight) cc.maxHeight = *transform_.maxHeight;
  // Raising the max to at least the min keeps the child's constraints valid when an override min
  // exceeds the max.
  cc.maxWidth = std::max(cc.maxWidth, cc.minWidth);
  cc.maxHeight = std::max(cc.maxHeight, cc.minHeight);
  if (!child_) {
    // With sizeToChild the box wraps the child within the parent's constraints; otherwise it takes
    // the largest size the parent allows.
    size_ = transform_.sizeToChild ? c.smallest() : c.biggest();
    return;
  }
  child_->layout(cc, true);
  size_ = transform_.sizeToChild ? c.constrain(child_->size()) : c.biggest();
  // The offset is negative when the child is larger than this box; paint checks for that case.
  child_->parentData.offset = alignment_.inscribe(size_, child_->size());
}

void RenderConstraintsTransformBox::paint(PaintingContext& context, Offset offset) {
  if (!child_) return;
  const Rect childRect = Rect::fromOffsetSize(child_->offset(), child_->size());
  // The save, clip and restore happen only when clip_ is set and the child actually extends past
  // the box.
  const bool overflows = childRect.left < 0 || childRect.top < 0 || childRect.right > size_.width ||
                         childRect.bottom > size_.height;
  if (clip_ && overflows) {
    context.canvas().save();
    context.canvas().clipRect(Rect::fromOffsetSize(offset, size_));
    context.paintChild(*child_, offset + child_->offset());
    context.canvas().restore();
  } else {
    context.paintChild(*child_, offset + child_->offset());
  }
}

// ---- effects --------------------------------------------------------------------------------

void RenderOpacity::setOpacity(double o) {
  // The value is clamped before the comparison, so 1.5 counts as equal to a stored 1.0 and causes
  // no repaint.
  o = std::clamp(o, 0.0, 1.0);
  if (o == opacity_) return;
  opacity_ = o;
  markNeedsPaint();
}

void RenderOpacity::paint(PaintingContext& context, Offset offset) {
  // A fully transparent box skips the child entirely and a fully opaque one paints it directly.
  // Only values in between pay for an alpha layer.
  if (!child_ || opacity_ <= 0) return;
  if (opacity_ >= 1) {
    context.paintChild(*child_, offset);
    return;
  }
  Canvas& canvas = context.canvas();
  canvas.saveLayerAlpha(opacity_);
  context.paintChild(*child_, offset);
  canvas.restore();
}

void RenderOffstage::setOffstage(bool o) {
  if (o == offstage_) return;
  offstage_ = o;
  markNeedsLayout();
}

void RenderOffstage::performLayout() {
  if (!offstage_) {
    RenderProxyBox::performLayout();
    return;
  }
  // An offstage child is still laid out against the parent's constraints. This box takes the
  // smallest size and, through paint and hitTest, shows nothing and receives no hits.
  if (child_) child_->layout(constraints());
  size_ = constraints().smallest();
}

void RenderOffstage::paint(PaintingContext& context, Offset offset) {
  if (!offstage_) RenderProxyBox::paint(context, offset);
}

bool RenderOffstage::hitTest(HitTestResult& result, Offset position) {
  return !offstage_ && RenderProxyBox::hitTest(result, position);
}

void RenderColoredBox::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  markNeedsPaint();
}

bool RenderColoredBox::paintsOpaqueCover() const {
  // The box is opaque when its fill is fully opaque over a non-empty area, or when its child
  // covers opaquely.
  return (color_.alpha() == 255 && !size_.isEmpty()) || (child_ && child_->paintsOpaqueCover());
}

void RenderColoredBox::paint(PaintingContext& context, Offset offset) {
  // Under a child that hides all of it on whole pixels, the fill would never show.
  const bool hidden = child_ && child_->paintsOpaqueCover() &&
                      context.canvas().coversWholePixels(Rect::fromOffsetSize(offset, size_));
  if (color_.alpha() > 0 && !size_.isEmpty() && !hidden) {
    Paint p;
    p.color = color_;
    context.canvas().drawRect(Rect::fromOffsetSize(offset, size_), p);
  }
  // The child is painted after the fill, so it draws on top.
  RenderProxyBox::paint(context, offset);
}

void RenderDecoratedBox::setDecoration(const BoxDecoration& d, DecorationPosition position) {
  if (d == decoration_ && position == position_) return;
  decoration_ = d;
  position_ = position;
  markNeedsPaint();
}

bool RenderDecoratedBox::paintsOpaqueCover() const {
  const BoxDecoration& d = decoration_;
  // Only a square-cornered rectangle filled with a fully opaque color and no gradient counts as
  // covering its rect; anything else defers to the child.
  const bool opaqueBox = d.shape == BoxShape::rectangle && d.borderRadius.isZero() && !d.gradient &&
                         d.color && d.color->alpha() == 255 && !size_.isEmpty();
  return opaqueBox || (child_ && child_->paintsOpaqueCover());
}

void RenderDecoratedBox::paint(PaintingContext& context, Offset offset) {
  const Rect rect = Rect::fromOffsetSize(offset, size_);
  // The background decoration paints before the child and the foreground decoration after it, both
  // over the same rect.
  if (position_ == DecorationPosition::background) decoration_.paint(context.canvas(), rect);
  RenderProxyBox::paint(context, offset);
  if (position_ == DecorationPosition::foreground) decoration_.paint(context.canvas(), rect);
}

// ---- clips ----------------------------------------------------------------------------------

void RenderClip::setBorderRadius(const BorderRadius& r) {
  if (r == radius_) return;
  radius_ = r;
  markNeedsPaint();
}

void RenderClip::paint(PaintingContext& context, Offset offset) {
  if (!child_) return;
  Canvas& canvas = context.canvas();
  const Rect rect = Rect::fromOffsetSize(offset, size_);
  // Saving first keeps the clip confined to the child; restore removes it.
  canvas.save();
  switch (shape_) {
    case ClipShape::rect:
      canvas.clipRect(rect);
      break;
    case ClipShape::rrect:
      canvas.clipRRect({rect, radius_});
      break;
    case ClipShape::oval:
      canvas.clipOval(rect);
      break;
  }
  context.paintChild(*child_, offset);
  canvas.restore();
}

bool RenderClip::hitTestChildren(HitTestResult& result, Offset position) {
  // For an oval, the point is normalized to the ellipse's half-axes. For example, in a 100x50 box,
  // (90,25) gives nx 0.8 and ny 0, which is inside, while (100,0) gives 1 + 1 = 2, which is
  // outside. Rect and rrect shapes get no extra test here.
  if (shape_ == ClipShape::oval && size_.width > 0 && size_.height > 0) {
    const double nx = (position.dx - size_.width / 2) / (size_.width / 2);
    const double ny = (position.dy - size_.height / 2) / (size_.height / 2);
    if (nx * nx + ny * ny > 1) return false;
  }
  return RenderProxyBox::hitTestChildren(result, position);
}

// ---- intrinsic ------------------------------------------------------------------------------

void RenderIntrinsicSize::performLayout() {
  if (!child_) {
    size_ = constraints().smallest();
    return;
  }
  BoxConstraints c = constraints();
  // Only an axis that is not already tight is tightened. When width_ is set, the width is
  // tightened to the child's max intrinsic width at the max height; otherwise the height is
  // tightened to the child's max intrinsic height at the max width.
  if (width_) {
    if (!c.hasTightWidth()) c = c.tighten(child_->getMaxIntrinsicWidth(c.maxHeight));
  } else {
    if (!c.hasTightHeight()) c = c.tighten(-1, child_->getMaxIntrinsicHeight(c.maxWidth));
  }
  child_->layout(c, true);
  size_ = child_->size();
}

// ---- error box ------------------------------------------------------------------------------

RenderErrorBox::RenderErrorBox(std::string message) : message_(std::move(message)) {}

void RenderErrorBox::performLayout() {
  const BoxConstraints& c = constraints();
  // Bounded axes are filled. An unbounded axis falls back to 200 wide or 100 high before
  // constraining.
  size_ = c.constrain(
      {c.hasBoundedWidth() ? c.maxWidth : 200.0, c.hasBoundedHeight() ? c.maxHeight : 100.0});
}

void RenderErrorBox::paint(PaintingContext& context, Offset offset) {
  Canvas& canvas = context.canvas();
  const Rect rect = Rect::fromOffsetSize(offset, size_);
  Paint bg;
  bg.color = Color(0xFFD32F2F);
  canvas.drawRect(rect, bg);
  // Below 8 on either side there is no room for the text, which is inset by 4 on each side, so
  // only the background fill is drawn.
  if (size_.width < 8 || size_.height < 8) return;
  ParagraphStyle ps;
  ps.style.color = colors::white;
  ps.style.fontSize = 12;
  Paragraph text(message_, ps);
  // The text wraps to the width minus the two 4-pixel insets and is clipped to the box so that
  // long messages stay inside.
  text.layout(size_.width - 8);
  canvas.save();
  canvas.clipRect(rect);
  canvas.drawParagraph(text, offset + Offset{4, 4});
  canvas.restore();
}

}  // namespace toolkit
