// A 2-D affine transform, laid out as Cairo's: x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0.
#pragma once

#include <cmath>
#include <optional>

#include "toolkit/painting/geometry.h"

namespace toolkit {

struct Matrix {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

  static constexpr Matrix identity() { return {}; }
  static constexpr Matrix translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static constexpr Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }

  // this * o: applies o first, then this.
  constexpr Matrix operator*(const Matrix& o) const {
    return {xx * o.xx + xy * o.yx, yx * o.xx + yy * o.yx,      xx * o.xy + xy * o.yy,
            yx * o.xy + yy * o.yy, xx * o.x0 + xy * o.y0 + x0, yx * o.x0 + yy * o.y0 + y0};
  }
  constexpr Offset map(Offset p) const {
    return {xx * p.dx + xy * p.dy + x0, yx * p.dx + yy * p.dy + y0};
  }
  // Bounding box of the mapped rectangle.
  Rect mapRect(const Rect& r) const {
    Offset a = map({r.left, r.top}), b = map({r.right, r.top}), c = map({r.left, r.bottom}),
           d = map({r.right, r.bottom});
    return {std::min({a.dx, b.dx, c.dx, d.dx}), std::min({a.dy, b.dy, c.dy, d.dy}),
            std::max({a.dx, b.dx, c.dx, d.dx}), std::max({a.dy, b.dy, c.dy, d.dy})};
  }
  constexpr double determinant() const { return xx * yy - xy * yx; }
  // Empty when the matrix is singular (e.g. a zero scale).
  std::optional<Matrix> inverted() const {
    double det = determinant();
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    double ixx = yy / det, ixy = -xy / det, iyx = -yx / det, iyy = xx / det;
    return Matrix{ixx, iyx, ixy, iyy, -(ixx * x0 + ixy * y0), -(iyx * x0 + iyy * y0)};
  }
  constexpr bool isIdentity() const { return *this == Matrix{}; }
  constexpr bool operator==(const Matrix&) const = default;
};

}  // namespace toolkit
