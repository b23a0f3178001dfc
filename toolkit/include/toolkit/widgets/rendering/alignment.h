// A point within a box: (-1, -1) is the top-left corner, (0, 0) the centre, (1, 1) the
// bottom-right corner.
#pragma once

#include "toolkit/painting/geometry.h"

namespace toolkit {

struct Alignment {
  double x = 0;
  double y = 0;

  static constexpr Alignment topLeft() { return {-1, -1}; }
  static constexpr Alignment topCenter() { return {0, -1}; }
  static constexpr Alignment topRight() { return {1, -1}; }
  static constexpr Alignment centerLeft() { return {-1, 0}; }
  static constexpr Alignment center() { return {0, 0}; }
  static constexpr Alignment centerRight() { return {1, 0}; }
  static constexpr Alignment bottomLeft() { return {-1, 1}; }
  static constexpr Alignment bottomCenter() { return {0, 1}; }
  static constexpr Alignment bottomRight() { return {1, 1}; }

  // Where a box of size `inner` goes inside a box of size `outer` (may be negative when inner
  // is larger).
  constexpr Offset inscribe(Size outer, Size inner) const {
    const double halfW = (outer.width - inner.width) / 2;
    const double halfH = (outer.height - inner.height) / 2;
    return {halfW + x * halfW, halfH + y * halfH};
  }
  // The aligned point within a box of the size.
  constexpr Offset alongSize(Size s) const {
    return {s.width / 2 + x * s.width / 2, s.height / 2 + y * s.height / 2};
  }
  constexpr bool operator==(const Alignment&) const = default;
};

}  // namespace toolkit
