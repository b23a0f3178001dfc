/*
 * Builds gradients whose colours are spread at equal offsets from 0 to 1.
 */
#include "toolkit/painting/paint.h"

namespace toolkit {

// Three colours get offsets 0, 0.5 and 1. A single colour sits at 0, which avoids dividing by
// zero.
LinearGradient LinearGradient::evenly(Offset from, Offset to, std::vector<Color> colors) {
  LinearGradient g{from, to, {}};
  size_t n = colors.size();
  for (size_t i = 0; i < n; ++i) {
    g.stops.push_back({n == 1 ? 0.0 : double(i) / double(n - 1), colors[i]});
  }
  return g;
}

}  // namespace toolkit
