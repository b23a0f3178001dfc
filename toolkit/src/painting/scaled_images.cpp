#include "scaled_images.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "image_impl.h"

namespace toolkit {

namespace {

// Enough for the photos of a few screens at a high pixel ratio.
constexpr size_t kBudgetBytes = size_t(48) << 20;
constexpr size_t kMaxSeen = 256;

struct Key {
  const Image::Impl* image = nullptr;
  Rect src{};
  // The destination's size and its position within the device pixel grid: a move by whole
  // pixels draws the same pixels elsewhere.
  double width = 0, height = 0, phaseX = 0, phaseY = 0;
  cairo_filter_t filter = CAIRO_FILTER_GOOD;
  bool operator==(const Key&) const = default;
};

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

struct Entry {
  Key key;
  std::weak_ptr<const Image::Impl> alive;  // the key's image pointer means nothing once it died
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface;
  size_t bytes = 0;
};

struct Cache {
  std::vector<Entry> entries;  // most recently used last
  std::vector<std::pair<Key, std::weak_ptr<const Image::Impl>>> seen;  // asked for once
  size_t bytes = 0;

  void forgetDead() {
    std::erase_if(seen, [](const auto& s) { return s.second.expired(); });
    for (size_t i = 0; i < entries.size();) {
      if (entries[i].alive.expired()) {
        bytes -= entries[i].bytes;
        entries.erase(entries.begin() + std::ptrdiff_t(i));
      } else {
        ++i;
      }
    }
  }
};

Cache& cache() {
  static Cache c;
  return c;
}

double frac(double v) {
  return v - std::floor(v);
}

}  // namespace

ScaledImage scaledImage(const std::shared_ptr<const Image::Impl>& image, const Rect& src,
                        const Rect& device, cairo_filter_t filter) {
  if (!image || src.isEmpty() || device.isEmpty()) return {};
  Cache& c = cache();
  const Key key{image.get(), src, device.width(), device.height(), frac(device.left),
                frac(device.top), filter};
  const int baseX = int(std::floor(device.left)), baseY = int(std::floor(device.top));
  for (size_t i = c.entries.size(); i-- > 0;) {
    Entry& e = c.entries[i];
    if (!(e.key == key) || e.alive.expired()) continue;
    if (i + 1 != c.entries.size()) std::rotate(c.entries.begin() + std::ptrdiff_t(i),
                                                c.entries.begin() + std::ptrdiff_t(i) + 1,
                                                c.entries.end());
    return {c.entries.back().surface.get(), baseX, baseY};
  }

  c.forgetDead();
  auto seen = std::find_if(c.seen.begin(), c.seen.end(),
                           [&key](const auto& s) { return s.first == key; });
  if (seen == c.seen.end()) {
    if (c.seen.size() >= kMaxSeen) c.seen.erase(c.seen.begin());
    c.seen.emplace_back(key, image);
    return {};
  }
  c.seen.erase(seen);

  const int right = int(std::ceil(device.right)), bottom = int(std::ceil(device.bottom));
  const int w = right - baseX, h = bottom - baseY;
  const size_t bytes = size_t(w) * size_t(h) * 4;
  if (w <= 0 || h <= 0 || bytes > kBudgetBytes / 4) return {};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return {};
  }
  // Sampled as the canvas samples it, moved by whole pixels. The partly covered edge pixels are
  // whole here: the canvas's clip to the destination covers them part way, as for a direct draw.
  cairo_t* cr = cairo_create(s);
  const Rect local = device.shift({-double(baseX), -double(baseY)});
  cairo_translate(cr, local.left, local.top);
  cairo_scale(cr, local.width() / src.width(), local.height() / src.height());
  cairo_set_source_surface(cr, image->surface, -src.left, -src.top);
  cairo_pattern_t* pat = cairo_get_source(cr);
  cairo_pattern_set_filter(pat, filter);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);

  while (!c.entries.empty() && c.bytes + bytes > kBudgetBytes) {
    c.bytes -= c.entries.front().bytes;
    c.entries.erase(c.entries.begin());
  }
  c.entries.push_back({key, image, std::unique_ptr<cairo_surface_t, SurfaceFree>(s), bytes});
  c.bytes += bytes;
  return {s, baseX, baseY};
}

size_t scaledImageCount() {
  return cache().entries.size();
}

}  // namespace toolkit
