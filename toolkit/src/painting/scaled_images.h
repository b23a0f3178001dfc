// Images drawn scaled, kept as they were last drawn: at their size and sub-pixel position in
// device pixels, with their filter. A frame that draws a photo as the last one did then copies
// whole pixels instead of filtering every pixel again. Main thread only (the canvas's thread).
#pragma once

#include <cairo.h>

#include <cstddef>
#include <memory>

#include "cairo_util.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/painting/image.h"

namespace toolkit {

struct ScaledImage {
  cairo_surface_t* surface = nullptr;  // premultiplied ARGB, owned by the cache or by `once`
  int x = 0, y = 0;                    // where its top-left pixel goes, in device pixels
  // The drawing of a first sight, made for this one use.
  OwnedSurface once{};
};

// `image`'s `src` rectangle (image pixels) as drawn into `device` (device pixels) with `filter`
// and edges clamped, filling every pixel `device` touches: the caller clips to `device`. Drawn
// for one use the first time it is asked for (it may never come back: an animation's frames) and
// cached from the second, so every draw of it shows the same pixels: Cairo filtering straight
// into a canvas rounds a few pixels differently, and a frame that repaints part of a photo must
// match the rest of it kept from an earlier frame. Null when it is too large to keep or cannot
// be made (the caller draws directly). Valid until the next call.
ScaledImage scaledImage(const std::shared_ptr<const Image::Impl>& image, const Rect& src,
                        const Rect& device, cairo_filter_t filter);

// Number of scaled images held (for tests).
size_t scaledImageCount();

}  // namespace toolkit
