/*
 * Render objects for images. RawImage configures a RenderImage, which sizes itself from the
 * image's pixel size divided by scale together with any explicit width or height. It paints with
 * box fit, alignment, opacity and an optional tint clipped to its box. MissingImageBox configures
 * a private render box that draws a framed placeholder picture, used when an image fails.
 */
#include "toolkit/images/raw_image.h"

#include <algorithm>

#include "toolkit/painting/path.h"

namespace toolkit {

// Going through updateRenderObject gives a new render object the same configure path as later
// updates.
std::unique_ptr<RenderObject> RawImage::createRenderObject(BuildContext& context) const {
  auto r = std::make_unique<RenderImage>();
  updateRenderObject(context, *r);
  return r;
}

void RawImage::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderImage&>(ro).configure(props);
}

void RenderImage::configure(const RawImage::Props& p) {
  // Layout depends only on width, height, scale and the image's dimensions. These comparisons must
  // read props_ before it is overwritten below.
  const bool sizeChanged = p.width != props_.width || p.height != props_.height ||
                           p.scale != props_.scale || p.image.width() != props_.image.width() ||
                           p.image.height() != props_.image.height();
  // A rebuild hands over the same picture: nothing to repaint.
  const bool same = p.image == props_.image && p.fit == props_.fit &&
                    p.alignment == props_.alignment && p.color == props_.color &&
                    p.opacity == props_.opacity;
  props_ = p;
  if (sizeChanged) markNeedsLayout();
  if (!same) markNeedsPaint();
}

Size RenderImage::naturalSize() const {
  if (props_.image.isNull()) return {0, 0};
  // A scale that is not positive is treated as 1. Example: a 200x100 image at scale 2 is 100x50.
  const double s = props_.scale > 0 ? props_.scale : 1;
  return {props_.image.width() / s, props_.image.height() / s};
}

// A missing side follows the other through the aspect ratio. Example: natural 100x50 with width 40
// gives height 50*40/100 = 20. A negative explicit value also counts as missing.
Size RenderImage::preferredSize() const {
  const Size natural = naturalSize();
  double w = props_.width.value_or(-1), h = props_.height.value_or(-1);
  if (w < 0 && h < 0) return natural;
  if (w < 0) w = natural.height > 0 ? natural.width * h / natural.height : 0;
  if (h < 0) h = natural.width > 0 ? natural.height * w / natural.width : 0;
  return {w, h};
}

// All four intrinsic sizes ignore the given extent and report the preferred size.
double RenderImage::computeMinIntrinsicWidth(double) const {
  return preferredSize().width;
}
double RenderImage::computeMaxIntrinsicWidth(double) const {
  return preferredSize().width;
}
double RenderImage::computeMinIntrinsicHeight(double) const {
  return preferredSize().height;
}
double RenderImage::computeMaxIntrinsicHeight(double) const {
  return preferredSize().height;
}

void RenderImage::performLayout() {
  // With neither side set, the natural size is fitted into the constraints keeping its aspect
  // ratio. Otherwise the preferred size is clamped, which can change its aspect.
  if (!props_.width && !props_.height) {
    size_ = constraints().constrainSizeAndAttemptToPreserveAspectRatio(naturalSize());
    return;
  }
  size_ = constraints().constrain(preferredSize());
}

void RenderImage::paint(PaintingContext& context, Offset offset) {
  const Image& image = props_.image;
  if (image.isNull() || size_.width <= 0 || size_.height <= 0) return;
  // applyBoxFit gives the drawn size for the fit, and alignment.inscribe places that size inside
  // the box.
  const Size painted = applyBoxFit(props_.fit, naturalSize(), size_);
  if (painted.width <= 0 || painted.height <= 0) return;
  const Rect box = Rect::fromOffsetSize(offset, size_);
  const Rect dst =
      Rect::fromOffsetSize(offset + props_.alignment.inscribe(size_, painted), painted);
  // The source rectangle is the whole image in pixels.
  const Rect src = Rect::fromLTWH(0, 0, image.width(), image.height());
  Canvas& canvas = context.canvas();
  canvas.save();
  // The clip keeps fits that overflow, such as a cover fit, inside the box.
  canvas.clipRect(box);
  if (props_.color) {
    // Tinting happens inside a layer: the image is drawn, then a rect with srcIn blend colours
    // only where the image has pixels. The layer applies the opacity when it is restored.
    canvas.saveLayerAlpha(props_.opacity, box);
    canvas.drawImageRect(image, src, dst, FilterQuality::medium);
    Paint tint;
    tint.color = *props_.color;
    tint.blendMode = BlendMode::srcIn;
    canvas.drawRect(box, tint);
    canvas.restore();
  } else {
    canvas.drawImageRect(image, src, dst, FilterQuality::medium, props_.opacity);
  }
  canvas.restore();
}

namespace {

class RenderMissingImage final : public RenderBox {
 public:
  void configure(const MissingImageBox::Props& p) {
    // Only width and height affect this box, so other changes do nothing.
    if (p.width == props_.width && p.height == props_.height) return;
    props_ = p;
    markNeedsLayout();
  }

  void performLayout() override {
    const BoxConstraints& c = constraints();
    // A missing side takes the bounded maximum, or 24 when unbounded.
    double w = props_.width.value_or(c.hasBoundedWidth() ? c.maxWidth : 24);
    double h = props_.height.value_or(c.hasBoundedHeight() ? c.maxHeight : 24);
    size_ = c.constrain({w, h});
  }

  void paint(PaintingContext& context, Offset offset) override {
    if (size_.width <= 0 || size_.height <= 0) return;
    Canvas& canvas = context.canvas();
    const Rect box = Rect::fromOffsetSize(offset, size_);
    Paint fill;
    fill.color = Color(0x1F9E9E9E);
    canvas.drawRect(box, fill);
    Paint frame;
    frame.style = PaintStyle::stroke;
    frame.color = Color(0xFF9E9E9E);
    frame.strokeWidth = 1;
    // Insetting by half a pixel keeps the 1-wide stroke inside the box.
    canvas.drawRect(
        Rect::fromLTWH(box.left + 0.5, box.top + 0.5, box.width() - 1, box.height() - 1), frame);
    // A small picture (frame, hill, sun) torn by a diagonal, centred and at most 48 wide.
    const double side = std::min({box.width(), box.height(), 48.0}) * 0.6;
    // Example: an 8x8 box gives side 4.8, so only the frame is drawn.
    if (side < 6) return;
    // Centres the picture. Example: a 100x60 box gives side min(100,60,48)*0.6 = 28.8.
    const double x = box.left + (box.width() - side) / 2, y = box.top + (box.height() - side) / 2;
    Paint line = frame;
    // The stroke grows with the picture but never falls below 1. At side 28.8 it is 1.8.
    line.strokeWidth = std::max(1.0, side / 16);
    canvas.drawRect(Rect::fromLTWH(x, y, side, side), line);
    Path hill;
    hill.moveTo(x, y + side * 0.8);
    hill.lineTo(x + side * 0.35, y + side * 0.45);
    hill.lineTo(x + side * 0.6, y + side * 0.7);
    hill.lineTo(x + side * 0.75, y + side * 0.55);
    hill.lineTo(x + side, y + side * 0.8);
    canvas.drawPath(hill, line);
    Paint sun = fill;
    sun.color = Color(0xFF9E9E9E);
    canvas.drawCircle({x + side * 0.72, y + side * 0.28}, side * 0.09, sun);
    Paint tear = line;
    tear.color = Color(0xFFBDBDBD);
    canvas.drawLine({x + side * 0.15, y + side}, {x + side * 0.85, y}, tear);
  }

 private:
  MissingImageBox::Props props_{};
};

}  // namespace

std::unique_ptr<RenderObject> MissingImageBox::createRenderObject(BuildContext& context) const {
  auto r = std::make_unique<RenderMissingImage>();
  updateRenderObject(context, *r);
  return r;
}

void MissingImageBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderMissingImage&>(ro).configure(props);
}

}  // namespace toolkit
