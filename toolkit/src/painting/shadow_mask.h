// Blurred rounded-rectangle masks for shadows, cached because a frame draws many equal ones.
#pragma once

#include <cairo.h>

#include <cstddef>

#include "toolkit/painting/geometry.h"

namespace toolkit {

struct ShadowMask {
  cairo_surface_t* surface = nullptr;  // A8, owned by the cache
  int pad = 0;                         // mask pixels between the mask's edge and the box
  int reach = 0;  // how far the blur spreads each way; beyond it inside the box the mask is solid
};

// The mask of an rrect of `size` with `radii` (mask pixels, origin at the box's top-left), blurred
// with a gaussian of `sigma` mask pixels. The result stays valid until the next call.
ShadowMask blurredRRectMask(Size size, const BorderRadius& radii, double sigma);

size_t shadowMaskCount();

// Three box blurs approximating a gaussian, in place, on an A8 buffer whose border of `pad`
// pixels is empty. Exposed for tests.
void boxBlurA8(unsigned char* data, int width, int height, int stride, double sigma);
// Total reach of boxBlurA8 in pixels for sigma (how much padding the mask needs).
int blurReach(double sigma);

}  // namespace toolkit
