// Shared outline of rounded rectangles, used by Path and by the canvas's Cairo paths.
#pragma once

#include <algorithm>

#include "toolkit/painting/geometry.h"

namespace toolkit {

// Radii scaled down uniformly so that adjacent corners never overlap, as CSS does.
inline BorderRadius fittedRadii(const RRect& rr) {
  double w = std::max(0.0, rr.rect.width()), h = std::max(0.0, rr.rect.height());
  auto rx = [](Radius r) { return r.isZero() ? 0.0 : r.x; };
  auto ry = [](Radius r) { return r.isZero() ? 0.0 : r.y; };
  const BorderRadius& b = rr.radius;
  double f = 1.0;
  auto limit = [&f](double side, double sum) {
    if (sum > side && sum > 0) f = std::min(f, side / sum);
  };
  limit(w, rx(b.topLeft) + rx(b.topRight));
  limit(w, rx(b.bottomLeft) + rx(b.bottomRight));
  limit(h, ry(b.topLeft) + ry(b.bottomLeft));
  limit(h, ry(b.topRight) + ry(b.bottomRight));
  auto fit = [&](Radius r) { return Radius{rx(r) * f, ry(r) * f}; };
  return {fit(b.topLeft), fit(b.topRight), fit(b.bottomLeft), fit(b.bottomRight)};
}

// Emits a closed rounded-rectangle outline, clockwise from the top edge, with elliptical
// corners approximated by cubics (error below 0.03% of the radius).
template <typename Sink>
void appendRRect(Sink& s, const RRect& rr) {
  constexpr double k = 1 - 0.5522847498;  // where the cubic's controls sit, from the corner
  const Rect& r = rr.rect;
  BorderRadius b = fittedRadii(rr);
  s.moveTo(r.left + b.topLeft.x, r.top);
  s.lineTo(r.right - b.topRight.x, r.top);
  if (b.topRight.x > 0) {
    s.cubicTo(r.right - b.topRight.x * k, r.top, r.right, r.top + b.topRight.y * k, r.right,
              r.top + b.topRight.y);
  }
  s.lineTo(r.right, r.bottom - b.bottomRight.y);
  if (b.bottomRight.x > 0) {
    s.cubicTo(r.right, r.bottom - b.bottomRight.y * k, r.right - b.bottomRight.x * k, r.bottom,
              r.right - b.bottomRight.x, r.bottom);
  }
  s.lineTo(r.left + b.bottomLeft.x, r.bottom);
  if (b.bottomLeft.x > 0) {
    s.cubicTo(r.left + b.bottomLeft.x * k, r.bottom, r.left, r.bottom - b.bottomLeft.y * k, r.left,
              r.bottom - b.bottomLeft.y);
  }
  s.lineTo(r.left, r.top + b.topLeft.y);
  if (b.topLeft.x > 0) {
    s.cubicTo(r.left, r.top + b.topLeft.y * k, r.left + b.topLeft.x * k, r.top,
              r.left + b.topLeft.x, r.top);
  }
  s.close();
}

}  // namespace toolkit
