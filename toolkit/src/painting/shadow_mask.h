// Blurred rounded-rectangle masks for shadows, cached because a frame draws many equal ones.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

#include "toolkit/painting/color.h"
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

// One blurred layer of a (possibly merged) shadow, in device pixels relative to its box: the box
// grown by spread and moved by (dx, dy), with `radii` (already grown by the spread), blurred by
// sigma and drawn at `alpha` (0..255).
struct ShadowLayer {
  double dx = 0, dy = 0, spread = 0, sigma = 0;
  int alpha = 255;
  BorderRadius radii{};
};

// A shadow cut for drawing as nine patches around a box of any size: the template is the shadow
// of a small square box of side 2 * k + 1 with `pad` pixels around it. Its corners are drawn as
// they are, its middle row and column are stretched along the box's edges, and its centre pixel
// fills the inside. Premultiplied ARGB, already in the shadow's colour; the layers are merged
// (composited over each other) into the one template.
struct ShadowNinePatch {
  cairo_surface_t* tile = nullptr;  // (2k + 1 + 2 pad) square, owned by the cache
  int pad = 0;
  int k = 0;
  // Surfaces repeating the middle column (horizontal) and middle row (vertical) of the tile, at
  // least `length` pixels long; see ninePatchStrips.
  cairo_surface_t* hstrip = nullptr;
  cairo_surface_t* vstrip = nullptr;
  int stripLength = 0;
};

// The nine-patch of same-coloured layers (colour's alpha ignored), cached by layers and colour;
// valid until the next call. Strips are at least `length` long.
const ShadowNinePatch& shadowNinePatch(const std::vector<ShadowLayer>& layers, Color color,
                                       int length);
// The smallest box side the nine-patch of these layers can draw (2k + 1).
int ninePatchMinSide(const std::vector<ShadowLayer>& layers);
size_t shadowNinePatchCount();

// Three box blurs approximating a gaussian, in place, on an A8 buffer whose border of `pad`
// pixels is empty. Exposed for tests.
void boxBlurA8(unsigned char* data, int width, int height, int stride, double sigma);
// Total reach of boxBlurA8 in pixels for sigma (how much padding the mask needs).
int blurReach(double sigma);

}  // namespace toolkit
