#include "scaled_images.h"

#include <cmath>

#include "image_impl.h"
#include "surface_cache.h"

namespace toolkit {

namespace {

struct Key {
  const Image::Impl* image = nullptr;
  Rect src{};
  // The destination's size and its position within the device pixel grid: a move by whole
  // pixels draws the same pixels elsewhere.
  double width = 0, height = 0, phaseX = 0, phaseY = 0;
  cairo_filter_t filter = CAIRO_FILTER_GOOD;
  bool operator==(const Key&) const = default;
};

// Enough for the photos of a few screens at a high pixel ratio.
SurfaceCache<Key>& cache() {
  static SurfaceCache<Key> c(size_t(48) << 20);
  return c;
}

}  // namespace

ScaledImage scaledImage(const std::shared_ptr<const Image::Impl>& image, const Rect& src,
                        const Rect& device, cairo_filter_t filter) {
  if (!image || src.isEmpty() || device.isEmpty()) return {};
  const int x = int(std::floor(device.left)), y = int(std::floor(device.top));
  const Key key{image.get(),    src,   device.width(), device.height(), device.left - x,
                device.top - y, filter};
  const int w = int(std::ceil(device.right)) - x, h = int(std::ceil(device.bottom)) - y;
  if (size_t(w) * size_t(h) * 4 > cache().budget() / 4) return {};
  auto draw = [&]() -> cairo_surface_t* {
    // Sampled as the canvas samples it, moved by whole pixels. The partly covered edge pixels
    // are whole here: the canvas's clip to the destination covers them part way, as for a
    // direct draw.
    return paintedArgbSurface(w, h, [&](cairo_t* cr) {
      const Rect local = device.shift({-double(x), -double(y)});
      cairo_translate(cr, local.left, local.top);
      cairo_scale(cr, local.width() / src.width(), local.height() / src.height());
      cairo_set_source_surface(cr, image->surface, -src.left, -src.top);
      cairo_pattern_t* pat = cairo_get_source(cr);
      cairo_pattern_set_filter(pat, filter);
      cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
      cairo_paint(cr);
    });
  };
  bool drawn = false;
  cairo_surface_t* s = cache().get(key, image, [&] {
    drawn = true;
    return draw();
  });
  if (s || drawn) return {s, x, y};
  ScaledImage first{nullptr, x, y};
  first.once.reset(draw());
  first.surface = first.once.get();
  return first;
}

size_t scaledImageCount() {
  return cache().size();
}

}  // namespace toolkit
