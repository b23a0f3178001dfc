/*
 * Supplies the render objects behind PaintBox and InkOverlay. Each widget creates its render
 * object once and pushes its current props into it through configure on every update.
 * RenderPaintBox sizes itself from a preferred size and hands painting to a callback.
 * RenderInkOverlay paints its child and then a coloured shape on top.
 */
#include "paint_box.h"

namespace toolkit::controls_detail {

std::unique_ptr<RenderObject> PaintBox::createRenderObject(BuildContext&) const {
  auto box = std::make_unique<RenderPaintBox>();
  box->configure(props.size, props.painter);
  return box;
}

void PaintBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderPaintBox&>(ro).configure(props.size, props.painter);
}

// A size change needs a new layout; a painter change needs only a repaint.
void RenderPaintBox::configure(Size size, std::function<void(Canvas&, Size)> painter) {
  if (size != preferred_) {
    preferred_ = size;
    markNeedsLayout();
  }
  // Painters are closures over the widget's values; a new widget may draw differently.
  painter_ = std::move(painter);
  markNeedsPaint();
}

void RenderPaintBox::performLayout() {
  // "As large as allowed" has no meaning in an unbounded axis (a row, a scroll view): there the
  // box takes a modest default length instead of an infinite one.
  constexpr double kUnboundedLength = 144;
  Size want = preferred_;
  // For example, a preferred width of infinity inside a row's unbounded width becomes 144 and is
  // then constrained as usual. In a bounded axis, constrain clamps infinity to the maximum.
  if (want.width >= kInfinity && !constraints().hasBoundedWidth()) want.width = kUnboundedLength;
  if (want.height >= kInfinity && !constraints().hasBoundedHeight()) want.height = kUnboundedLength;
  size_ = constraints().constrain(want);
}

void RenderPaintBox::paint(PaintingContext& context, Offset offset) {
  if (!painter_) return;
  Canvas& canvas = context.canvas();
  // The translation lets the painter draw from (0, 0) to its size; save and restore keep it from
  // reaching later painting.
  canvas.save();
  canvas.translate(offset.dx, offset.dy);
  painter_(canvas, size_);
  canvas.restore();
}

}  // namespace toolkit::controls_detail

namespace toolkit::controls_detail {

namespace {

class RenderInkOverlay final : public RenderProxyBox {
 public:
  void configure(const InkOverlay::Props& p) {
    // Identical props skip the repaint.
    if (p.color == color_ && p.borderRadius == radius_ && p.circle == circle_ &&
        p.radius == inkRadius_) {
      return;
    }
    color_ = p.color;
    radius_ = p.borderRadius;
    circle_ = p.circle;
    inkRadius_ = p.radius;
    markNeedsPaint();
  }

  void paint(PaintingContext& context, Offset offset) override {
    // The child is painted first, so the overlay tints it.
    RenderProxyBox::paint(context, offset);
    // A fully transparent colour draws nothing.
    if (color_.alpha() == 0) return;
    Canvas& canvas = context.canvas();
    const Paint paint{.color = color_};
    const Rect rect = Rect::fromOffsetSize(offset, size_);
    // An explicit radius wins over the circle flag, which wins over the rounded rectangle. The
    // circle flag uses half the shorter side as its radius.
    if (inkRadius_) {
      canvas.drawCircle(rect.center(), *inkRadius_, paint);
    } else if (circle_) {
      canvas.drawCircle(rect.center(), size_.shortestSide() / 2, paint);
    } else {
      canvas.drawRRect(RRect{rect, radius_}, paint);
    }
  }

 private:
  Color color_ = colors::transparent;
  BorderRadius radius_{};
  bool circle_ = false;
  std::optional<double> inkRadius_{};
};

}  // namespace

std::unique_ptr<RenderObject> InkOverlay::createRenderObject(BuildContext&) const {
  auto box = std::make_unique<RenderInkOverlay>();
  box->configure(props);
  return box;
}

void InkOverlay::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderInkOverlay&>(ro).configure(props);
}

}  // namespace toolkit::controls_detail
