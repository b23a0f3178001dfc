/*
 * Turns a box decoration into canvas calls. It builds a linear gradient shader over a rectangle
 * and an outline that follows the shape, and hit tests points against that shape. Painting draws
 * shadows, then the fill, then the border, so each layer lies over the one before. A circle shape
 * always uses the largest square centred in the rectangle.
 */
#include "toolkit/widgets/rendering/decoration.h"

#include <algorithm>

namespace toolkit {

LinearGradient BoxGradient::toShader(const Rect& rect) const {
  LinearGradient g;
  // begin and end are positions within the rect, mapped to absolute points.
  g.from = rect.topLeft() + begin.alongSize(rect.size());
  g.to = rect.topLeft() + end.alongSize(rect.size());
  const size_t n = colors.size();
  for (size_t i = 0; i < n; ++i) {
    double offset = 0;
    // Stops are used only when there is exactly one per colour, clamped to 0..1. Otherwise colours
    // are spaced evenly: three colours give 0, 0.5 and 1, and a single colour gives 0.
    if (stops.size() == n) {
      offset = std::clamp(stops[i], 0.0, 1.0);
    } else {
      offset = n > 1 ? double(i) / double(n - 1) : 0;
    }
    g.stops.push_back({offset, colors[i]});
  }
  return g;
}

RRect BoxDecoration::outline(const Rect& rect) const {
  if (shape == BoxShape::circle) {
    // A 100x60 rect gives a 60x60 square starting at x=20, with corner radius 30.
    const double side = std::min(rect.width(), rect.height());
    const Offset c = rect.center();
    return {Rect::fromLTWH(c.dx - side / 2, c.dy - side / 2, side, side),
            BorderRadius::circular(side / 2)};
  }
  return {rect, borderRadius};
}

bool BoxDecoration::hitTest(Size size, Offset position) const {
  if (shape == BoxShape::circle) {
    const double r = std::min(size.width, size.height) / 2;
    // A hit needs the point within the inscribed circle's radius of the box centre.
    return (position - Offset{size.width / 2, size.height / 2}).distance() <= r;
  }
  return size.contains(position);
}

namespace {
// A corner's inner radius shrinks by the border width but never below zero.
Radius shrink(Radius r, double dx, double dy) {
  return {std::max(0.0, r.x - dx), std::max(0.0, r.y - dy)};
}

void paintBorder(Canvas& canvas, const RRect& outer, const Border& border, bool circle) {
  if (border.isUniform()) {
    const BorderSide& s = border.top;
    // A side with no width or full transparency draws nothing.
    if (s.width <= 0 || s.color.alpha() == 0) return;
    Paint p;
    p.color = s.color;
    const double w = s.width;
    if (circle) {
      p.style = PaintStyle::stroke;
      p.strokeWidth = w;
      // A stroke straddles its path, so the radius is reduced by half the width to keep the outer
      // edge on the outline.
      canvas.drawCircle(outer.rect.center(), outer.rect.width() / 2 - w / 2, p);
      return;
    }
    RRect inner{outer.rect.deflate(w),
                {shrink(outer.radius.topLeft, w, w), shrink(outer.radius.topRight, w, w),
                 shrink(outer.radius.bottomLeft, w, w), shrink(outer.radius.bottomRight, w, w)}};
    // When the border is wider than the box allows, the whole outline is drawn with the border
    // paint.
    if (inner.rect.isEmpty()) {
      canvas.drawRRect(outer, p);
    } else {
      // drawDRRect fills only the ring between the outer and inner rounded rects.
      canvas.drawDRRect(outer, inner, p);
    }
    return;
  }
  // Sides of different widths or colours: each side is a band along its edge.
  const Rect& r = outer.rect;
  auto band = [&](const BorderSide& s, const Rect& area) {
    if (s.width <= 0 || s.color.alpha() == 0) return;
    Paint p;
    p.color = s.color;
    canvas.drawRect(area, p);
  };
  // Top and bottom span the full width; left and right fit between them, so no corner is painted
  // twice.
  band(border.top, {r.left, r.top, r.right, r.top + border.top.width});
  band(border.bottom, {r.left, r.bottom - border.bottom.width, r.right, r.bottom});
  band(border.left, {r.left, r.top + border.top.width, r.left + border.left.width,
                     r.bottom - border.bottom.width});
  band(border.right, {r.right - border.right.width, r.top + border.top.width, r.right,
                      r.bottom - border.bottom.width});
}
}  // namespace

void BoxDecoration::paint(Canvas& canvas, const Rect& rect) const {
  const RRect shapeRect = outline(rect);
  const bool circle = shape == BoxShape::circle;
  // An opaque fill painted next hides the shadows' middle, which then is not drawn at all.
  const bool opaqueFill = !gradient && color && color->alpha() == 255;
  if (!boxShadow.empty()) canvas.drawShadows(shapeRect, boxShadow, opaqueFill);
  if (gradient || (color && color->alpha() > 0)) {
    Paint p;
    if (gradient) {
      p.color = colors::black;  // only its alpha matters under a shader
      p.shader = gradient->toShader(shapeRect.rect);
    } else {
      p.color = *color;
    }
    if (circle) {
      canvas.drawCircle(shapeRect.rect.center(), shapeRect.rect.width() / 2, p);
    } else if (shapeRect.radius.isZero()) {
      canvas.drawRect(shapeRect.rect, p);
    } else {
      canvas.drawRRect(shapeRect, p);
    }
  }
  // The border comes last so it lies over the fill.
  if (border) paintBorder(canvas, shapeRect, *border, circle);
}

}  // namespace toolkit
