// Plain geometry value types in logical pixels, shared by layout, painting and hit testing.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolkit {

// Infinite width or height, meaning no bound; for example, a Paragraph laid out at this width does
// not wrap.
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Offset {
  double dx = 0;
  double dy = 0;

  constexpr Offset operator+(Offset o) const { return {dx + o.dx, dy + o.dy}; }
  constexpr Offset operator-(Offset o) const { return {dx - o.dx, dy - o.dy}; }
  constexpr Offset operator-() const { return {-dx, -dy}; }
  constexpr Offset operator*(double s) const { return {dx * s, dy * s}; }
  constexpr bool operator==(const Offset&) const = default;
  // Euclidean length from the origin, e.g. {3, 4} gives 5.
  double distance() const { return std::hypot(dx, dy); }
};

struct Size {
  double width = 0;
  double height = 0;

  constexpr bool operator==(const Size&) const = default;
  // A negative side counts as empty too, so {10, 0} and {-1, 5} are both empty.
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  constexpr bool contains(Offset p) const {
    // Half-open: {10, 10} contains {0, 0} but not {10, 5}, so adjacent areas never both claim an
    // edge point.
    return p.dx >= 0 && p.dy >= 0 && p.dx < width && p.dy < height;
  }
  constexpr double shortestSide() const { return std::min(width, height); }
};

struct Rect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  // Width and height become edge positions: (5, 5, 10, 20) gives right 15 and bottom 25.
  static constexpr Rect fromLTWH(double l, double t, double w, double h) {
    return {l, t, l + w, t + h};
  }
  static constexpr Rect fromOffsetSize(Offset o, Size s) {
    return {o.dx, o.dy, o.dx + s.width, o.dy + s.height};
  }

  constexpr double width() const { return right - left; }
  constexpr double height() const { return bottom - top; }
  constexpr Size size() const { return {width(), height()}; }
  constexpr Offset topLeft() const { return {left, top}; }
  constexpr Offset center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Also true for inverted rectangles, such as those made by intersect or deflate.
  constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  constexpr bool contains(Offset p) const {
    return p.dx >= left && p.dx < right && p.dy >= top && p.dy < bottom;
  }
  constexpr Rect shift(Offset o) const {
    return {left + o.dx, top + o.dy, right + o.dx, bottom + o.dy};
  }
  // Moves every edge outward by d. Deflating by more than half a side inverts the rect, e.g. width
  // 10 deflated by 6 leaves right < left, which isEmpty() reports.
  constexpr Rect inflate(double d) const { return {left - d, top - d, right + d, bottom + d}; }
  constexpr Rect deflate(double d) const { return inflate(-d); }
  // Disjoint inputs give an inverted rect rather than a zero one; check isEmpty() on the result.
  constexpr Rect intersect(const Rect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  // Strict comparisons: [0,10) and [10,20) only touch, so they do not overlap.
  constexpr bool overlaps(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  // The bounding box of both rects, with no empty check: Rect{} with {5,5,10,10} gives
  // {0,0,10,10}.
  constexpr Rect expandToInclude(const Rect& o) const {
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  constexpr bool operator==(const Rect&) const = default;
};

// An elliptical corner radius.
struct Radius {
  double x = 0;
  double y = 0;

  static constexpr Radius circular(double r) { return {r, r}; }
  // Either component at or below zero makes a square corner, e.g. {8, 0}.
  constexpr bool isZero() const { return x <= 0 || y <= 0; }
  constexpr bool operator==(const Radius&) const = default;
};

// Per-corner radii of a rounded rectangle.
struct BorderRadius {
  Radius topLeft{};
  Radius topRight{};
  Radius bottomLeft{};
  Radius bottomRight{};

  static constexpr BorderRadius circular(double r) { return all(Radius::circular(r)); }
  static constexpr BorderRadius all(Radius r) { return {r, r, r, r}; }
  static constexpr BorderRadius only(double topLeft, double topRight, double bottomLeft,
                                     double bottomRight) {
    // The order matches the field order, so each argument fills the corner it names.
    return {Radius::circular(topLeft), Radius::circular(topRight), Radius::circular(bottomLeft),
            Radius::circular(bottomRight)};
  }
  constexpr bool isZero() const {
    return topLeft.isZero() && topRight.isZero() && bottomLeft.isZero() && bottomRight.isZero();
  }
  constexpr bool operator==(const BorderRadius&) const = default;
};

// A rectangle with rounded corners; radii too large for the rectangle are scaled down
// uniformly when painted, as CSS does.
struct RRect {
  Rect rect{};
  BorderRadius radius{};

  constexpr bool operator==(const RRect&) const = default;
};

}  // namespace toolkit
