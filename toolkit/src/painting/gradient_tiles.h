// Linear gradients filled once and copied after: a frame that fills a box with the gradient the
// last one did (a photo's scrim) copies its pixels instead of working out every pixel's colour
// again. Main thread only.
#pragma once

#include <cairo.h>

#include <cstddef>

#include "toolkit/painting/geometry.h"
#include "toolkit/painting/paint.h"

namespace toolkit {

struct GradientTile {
  cairo_surface_t* surface = nullptr;  // premultiplied ARGB, owned by the cache
  int x = 0, y = 0;                    // where its top-left pixel goes, in device pixels
};

// Every pixel `device` touches filled with `gradient` (its points in device pixels, its stops'
// alpha scaled by `alpha`, padded past its ends), as a direct fill samples it; the caller fills
// its path with it. Null the first time a tile is asked for, cached from the second; valid until
// the next call.
GradientTile gradientTile(const LinearGradient& gradient, double alpha, const Rect& device);

// Number of gradient tiles held (for tests).
size_t gradientTileCount();

}  // namespace toolkit
