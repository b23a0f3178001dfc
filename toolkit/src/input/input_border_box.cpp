/*
 * Paints an input field's background fill beneath its child and the border stroke above it. The
 * widget creates and updates the render object with one paint description, and setPaint repaints
 * only when that description changes. An outline border is stroked as a rounded-rectangle path
 * that can leave a gap in its top edge for a floating label.
 */
#include "input_border_box.h"

#include <algorithm>
#include <numbers>

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/painting/path.h"

namespace toolkit::input_detail {

void RenderInputBorder::setPaint(InputBorderPaint p) {
  if (p == paint_) return;
  paint_ = p;
  markNeedsPaint();
}

void RenderInputBorder::paint(PaintingContext& context, Offset offset) {
  Canvas& canvas = context.canvas();
  const InputBorderStyle& s = paint_.style;
  const Rect box = Rect::fromOffsetSize(offset, size_);
  const bool outlined = s.kind == InputBorderStyle::Kind::outline;
  // The corner radius is clamped to half the shorter side so the arcs cannot overlap. A radius of
  // 12 in a 100×20 box becomes 10.
  const double radius =
      outlined ? std::clamp(s.radius, 0.0, std::min(size_.width, size_.height) / 2) : 0;
  if (paint_.fill) {
    Paint fill;
    fill.color = *paint_.fill;
    if (outlined) {
      canvas.drawRRect({box, BorderRadius::circular(radius)}, fill);
    } else if (s.kind == InputBorderStyle::Kind::underline) {
      // Filled underline fields round only their top corners.
      canvas.drawRRect({box, BorderRadius::only(4, 4, 0, 0)}, fill);
    } else {
      canvas.drawRect(box, fill);
    }
  }
  // The child is drawn between the fill and the stroke, so the border lies on top.
  RenderProxyBox::paint(context, offset);
  if (s.width <= 0 || s.kind == InputBorderStyle::Kind::none) return;

  Paint line;
  line.color = paint_.color;
  line.style = PaintStyle::stroke;
  line.strokeWidth = s.width;
  // A stroke is centred on its path, so the path is inset by half the width to keep the line
  // inside the box. A width of 2 gives an inset of 1.
  const double h = s.width / 2;
  const Rect r{box.left + h, box.top + h, box.right - h, box.bottom - h};
  if (!outlined) {
    canvas.drawLine({box.left, box.bottom - h}, {box.right, box.bottom - h}, line);
    return;
  }
  // The arc radius shrinks by the same half width, so the outer edge of the stroke follows the
  // fill's corner.
  const double rr = std::max(0.0, radius - h);
  constexpr double pi = std::numbers::pi;
  Path path;
  // The gap is kept on the straight part of the top edge. With r.left 1, rr 3 and gapStart 10,
  // gapLeft is 11, and gapRight cannot pass the start of the top-right arc.
  const double gapLeft = std::clamp(r.left + paint_.gapStart, r.left + rr, r.right - rr);
  const double gapRight = std::clamp(gapLeft + paint_.gapWidth, gapLeft, r.right - rr);
  // Clockwise from the right end of the gap, ending at its left end, so the gap stays open.
  path.moveTo(paint_.gapWidth > 0 ? gapRight : r.left + rr, r.top);
  path.lineTo(r.right - rr, r.top);
  path.arc({r.right - rr, r.top + rr}, rr, -pi / 2, pi / 2);
  path.lineTo(r.right, r.bottom - rr);
  path.arc({r.right - rr, r.bottom - rr}, rr, 0, pi / 2);
  path.lineTo(r.left + rr, r.bottom);
  path.arc({r.left + rr, r.bottom - rr}, rr, pi / 2, pi / 2);
  path.lineTo(r.left, r.top + rr);
  path.arc({r.left + rr, r.top + rr}, rr, pi, pi / 2);
  if (paint_.gapWidth > 0) {
    path.lineTo(gapLeft, r.top);
  } else {
    // With no gap, the loop is closed.
    path.close();
  }
  canvas.drawPath(path, line);
}

std::unique_ptr<RenderObject> InputBorderBox::createRenderObject(BuildContext&) const {
  auto box = std::make_unique<RenderInputBorder>();
  box->setPaint(paint_);
  return box;
}

void InputBorderBox::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderInputBorder&>(ro).setPaint(paint_);
}

}  // namespace toolkit::input_detail
