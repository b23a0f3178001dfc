/*
 * Caches painted linear gradient tiles in a size-bounded SurfaceCache, keyed by everything that
 * decides their pixels. gradientTile snaps the device rect outward to whole pixels, expresses the
 * gradient's ends relative to that tile's top-left pixel and looks the key up. When an entry is
 * built, the factory paints the gradient into a new ARGB surface with SOURCE, so the surface holds
 * exactly the pattern's colours and alpha.
 */
#include "gradient_tiles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "surface_cache.h"

namespace toolkit {

namespace {

// The ends are stored relative to the tile, so the same gradient moved together with its box by
// whole pixels gives an equal key. For example, from (10,5) over a tile at (8,0) is stored as
// (2,5).
struct Key {
  std::vector<GradientStop> stops;
  double alpha = 1;
  // The gradient's ends relative to the tile's top-left pixel, and the tile's size.
  Offset from{}, to{};
  int width = 0, height = 0;
  // Stops are compared by offset and colour only. The four-iterator std::equal makes lists of
  // different lengths unequal instead of reading past the shorter one.
  bool operator==(const Key& o) const {
    return alpha == o.alpha && from == o.from && to == o.to && width == o.width &&
           height == o.height &&
           std::equal(stops.begin(), stops.end(), o.stops.begin(), o.stops.end(),
                      [](const GradientStop& a, const GradientStop& b) {
                        return a.offset == b.offset && a.color == b.color;
                      });
  }
};

SurfaceCache<Key>& cache() {
  // The budget is 16 MiB (16 << 20 bytes).
  static SurfaceCache<Key> c(size_t(16) << 20);
  return c;
}

// Gradients are values: what a tile was made from never dies.
const std::shared_ptr<const void>& always() {
  // One static token is shared by every entry and lives as long as the process.
  static const std::shared_ptr<const void> token = std::make_shared<int>(0);
  return token;
}

}  // namespace

GradientTile gradientTile(const LinearGradient& gradient, double alpha, const Rect& device) {
  // No stops or an empty rect yields a tile with a null surface, which the caller has to handle.
  if (gradient.stops.empty() || device.isEmpty()) return {};
  const int x = int(std::floor(device.left)), y = int(std::floor(device.top));
  // The rect is rounded outward: a span from 2.3 to 5.1 covers pixels 2 to 5, so x is 2 and w is
  // 4.
  const int w = int(std::ceil(device.right)) - x, h = int(std::ceil(device.bottom)) - y;
  // A tile larger in bytes (4 per pixel) than a quarter of the budget is refused. With a 16 MiB
  // budget that limit is 4 MiB, so 1024x1024 passes and 1025x1024 does not.
  if (size_t(w) * size_t(h) * 4 > cache().budget() / 4) return {};
  const Offset origin{double(x), double(y)};
  Key key{gradient.stops, alpha, gradient.from - origin, gradient.to - origin, w, h};
  // Both lambdas capture by reference, which is sound because they run only inside this call while
  // key, w and h are alive.
  cairo_surface_t* s = cache().get(key, always(), [&] {
    return paintedArgbSurface(w, h, [&](cairo_t* cr) {
      cairo_pattern_t* pat =
          cairo_pattern_create_linear(key.from.dx, key.from.dy, key.to.dx, key.to.dy);
      for (const GradientStop& st : gradient.stops) {
        // Offsets are clamped to Cairo's 0..1 stop range. Colour channels are scaled to 0..1, and
        // alpha is the stop's opacity times the caller's alpha.
        cairo_pattern_add_color_stop_rgba(pat, std::clamp(st.offset, 0.0, 1.0),
                                          st.color.red() / 255.0, st.color.green() / 255.0,
                                          st.color.blue() / 255.0, st.color.opacity() * alpha);
      }
      // PAD repeats the end colours beyond from and to, which matches how a direct fill samples
      // past the ends.
      cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
      cairo_set_source(cr, pat);
      cairo_pattern_destroy(pat);
      // SOURCE writes the pattern's pixels, transparency included, instead of blending them over
      // the new surface.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
    });
  });
  return {s, x, y};
}

size_t gradientTileCount() {
  return cache().size();
}

}  // namespace toolkit
