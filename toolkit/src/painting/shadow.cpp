#include "toolkit/painting/shadow.h"

#include <algorithm>
#include <cmath>

namespace toolkit {

std::vector<BoxShadow> elevationShadows(double elevation, Color shadowColor) {
  if (!(elevation > 0)) return {};
  // A sharper key light below the surface and a softer ambient one all around; both grow with
  // height but their darkness saturates so high surfaces do not turn into black smudges.
  double e = std::min(elevation, 24.0);
  return {
      BoxShadow{.color = shadowColor.withAlpha(0x3D),
                .offset = {0, e * 0.5},
                .blurRadius = e * 1.0,
                .spreadRadius = -e * 0.1},
      BoxShadow{.color = shadowColor.withAlpha(0x1F),
                .offset = {0, e * 0.15},
                .blurRadius = e * 0.6 + 1,
                .spreadRadius = 0},
  };
}

}  // namespace toolkit
