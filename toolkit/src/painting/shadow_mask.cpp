/*
 * Makes blurred rounded-rectangle masks and coloured nine-patch shadow templates, and keeps each
 * kind in its own least-recently-used cache bounded by entry count and bytes. A mask is the rrect
 * filled into an A8 surface with room around it, then blurred in place by three box passes, each a
 * row blur followed by a column blur. Cache keys round sizes, radii and sigma to quarter pixels,
 * so close requests share one surface. A nine-patch merges each layer's blurred mask into one
 * coverage buffer, writes it as premultiplied ARGB in the shadow colour, and gets strip surfaces
 * that grow on demand.
 */
#include "shadow_mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <tuple>
#include <vector>

#include "cairo_util.h"
#include "rrect_geometry.h"

namespace toolkit {

namespace {

// Box widths whose three passes approximate a gaussian of sigma (each width odd).
std::array<int, 3> boxSizes(double sigma) {
  // The first m passes use the odd width wl and the rest wl + 2. For sigma 2: ideal is sqrt(17) ≈
  // 4.12, whose floor 4 is even, so wl = 3 and wu = 5; mIdeal = (48 − 27 − 36 − 9) / −16 = 1.5,
  // rounded to m = 2, giving widths {3, 3, 5}.
  constexpr int n = 3;
  double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = int(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  int wu = wl + 2;
  double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
  int m = int(std::lround(mIdeal));
  std::array<int, 3> sizes{};
  for (int i = 0; i < n; ++i)
    sizes[i] = std::max(1, i < m ? wl : wu);
  return sizes;
}

// Running-sum box blurs. The divide by the box width is a multiply by its fixed-point
// reciprocal: sums stay below 255 * width, so sum * reciprocal fits in 32 bits.
uint32_t reciprocal(int width) {
  // 2^24 / width, rounded to nearest. For width 3 this is 5592405; a full window sum of 765 then
  // gives (765 × 5592405 + 2^23) >> 24 = 255, and the product stays under 2^32.
  return ((1u << 24) + uint32_t(width) / 2) / uint32_t(width);
}
inline unsigned char scaleDown(uint32_t sum, uint32_t mul) {
  return static_cast<unsigned char>((sum * mul + (1u << 23)) >> 24);
}

// Each pixel becomes the mean of the 2r + 1 pixels centred on it along the row; pixels past either
// end count as zero while the divisor stays 2r + 1, so edges fade. The row is copied to tmp first
// because the running sum subtracts original values that the in-place writes have already
// replaced.
void blurRows(unsigned char* data, int width, int height, int stride, int r,
              std::vector<unsigned char>& tmp) {
  const uint32_t mul = reciprocal(2 * r + 1);
  tmp.resize(width);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = data + size_t(y) * stride;
    std::copy_n(row, width, tmp.data());
    const unsigned char* src = tmp.data();
    uint32_t sum = 0;
    // Seeds the sum with pixels 0..r−1; the first stretch adds pixel x + r before writing x, so
    // the window at x = 0 is 0..r.
    for (int x = 0; x < std::min(r, width); ++x)
      sum += src[x];
    // Three stretches, so the hot middle one has no bounds tests.
    int x = 0;
    // Up to x = r the pixel leaving the window would lie before index 0, so nothing is subtracted;
    // the x + r test covers rows narrower than the window.
    for (; x < width && x <= r; ++x) {
      if (x + r < width) sum += src[x + r];
      row[x] = scaleDown(sum, mul);
    }
    for (; x + r < width; ++x) {
      sum += src[x + r];
      sum -= src[x - r - 1];
      row[x] = scaleDown(sum, mul);
    }
    for (; x < width; ++x) {
      sum -= src[x - r - 1];
      row[x] = scaleDown(sum, mul);
    }
  }
}

void blurColumns(unsigned char* data, int width, int height, int stride, int r,
                 std::vector<unsigned char>& ring) {
  // Walks rows top to bottom with one running sum per column, which keeps memory access
  // linear. Rows are overwritten in place; the r+1 originals still to be subtracted are kept in
  // a ring.
  const uint32_t mul = reciprocal(2 * r + 1);
  const int slots = r + 1;
  std::vector<uint32_t> sums(width, 0);
  ring.resize(size_t(slots) * width);
  for (int y = 0; y < std::min(r, height); ++y) {
    const unsigned char* row = data + size_t(y) * stride;
    for (int x = 0; x < width; ++x)
      sums[x] += row[x];
  }
  for (int y = 0; y < height; ++y) {
    // Row y + r is still original here: rows are overwritten only up to y − 1 and r is at least 1.
    if (y + r < height) {
      const unsigned char* add = data + size_t(y + r) * stride;
      for (int x = 0; x < width; ++x)
        sums[x] += add[x];
    }
    // Row y's original goes into slot y mod (r + 1), the slot row y − r − 1 used; with r = 2, row
    // 3 reuses row 0's slot exactly when row 0 leaves the window, so it is subtracted before being
    // replaced.
    unsigned char* slot = ring.data() + size_t(y % slots) * width;
    if (y - r - 1 >= 0) {  // that row's original sits in this very slot
      for (int x = 0; x < width; ++x)
        sums[x] -= slot[x];
    }
    unsigned char* out = data + size_t(y) * stride;
    std::copy_n(out, width, slot);
    for (int x = 0; x < width; ++x)
      out[x] = scaleDown(sums[x], mul);
  }
}

// Integer quarter pixels give an exact ordering and let near-equal requests share a mask: widths
// 10.1 and 10.12 both become 40.
struct Key {
  int w, h;      // quarter pixels
  int radii[8];  // quarter pixels
  int sigma;     // quarter pixels
  auto tie() const {
    return std::tie(w, h, radii[0], radii[1], radii[2], radii[3], radii[4], radii[5], radii[6],
                    radii[7], sigma);
  }
  bool operator<(const Key& o) const { return tie() < o.tie(); }
};

int quarter(double v) {
  return int(std::lround(v * 4));
}

// lru points at the key's node in the recency list, so a hit moves it to the front without a
// search.
struct Entry {
  ShadowMask mask;
  size_t bytes = 0;
  std::list<Key>::iterator lru;
};

// Bounded so that an app resizing windows does not grow memory without end.
constexpr size_t kMaxBytes = 48u << 20;
constexpr size_t kMaxEntries = 512;

class Cache {
 public:
  // A hit splices the key's node to the front of lru_, which keeps every stored iterator valid. A
  // miss renders the mask, counts its stride × height bytes and evicts from the back until within
  // 48 MiB and 512 entries; the size > 1 test keeps the new entry at the front even when it alone
  // exceeds the byte bound. Eviction destroys the surface, ending any earlier result that held it.
  ShadowMask get(Size size, const BorderRadius& radii, double sigma) {
    Key k{quarter(size.width),
          quarter(size.height),
          {quarter(radii.topLeft.x), quarter(radii.topLeft.y), quarter(radii.topRight.x),
           quarter(radii.topRight.y), quarter(radii.bottomLeft.x), quarter(radii.bottomLeft.y),
           quarter(radii.bottomRight.x), quarter(radii.bottomRight.y)},
          quarter(sigma)};
    auto it = entries_.find(k);
    if (it != entries_.end()) {
      lru_.splice(lru_.begin(), lru_, it->second.lru);
      return it->second.mask;
    }
    ShadowMask m = render(k);
    size_t bytes = size_t(cairo_image_surface_get_stride(m.surface)) *
                   cairo_image_surface_get_height(m.surface);
    lru_.push_front(k);
    entries_[k] = Entry{m, bytes, lru_.begin()};
    bytes_ += bytes;
    while ((bytes_ > kMaxBytes || entries_.size() > kMaxEntries) && entries_.size() > 1) {
      auto victim = entries_.find(lru_.back());
      bytes_ -= victim->second.bytes;
      cairo_surface_destroy(victim->second.mask.surface);
      entries_.erase(victim);
      lru_.pop_back();
    }
    return m;
  }
  size_t size() const { return entries_.size(); }

 private:
  // Draws the key's rounded values, not the caller's exact ones, at (pad, pad) with pad = reach +
  // 1 on every side so the blurred edge fits inside. For sigma 2 the reach is 4 and pad 5, so a 10
  // × 10 box gets a 20 × 20 mask. The surface is flushed before its pixels are written directly
  // and marked dirty after.
  static ShadowMask render(const Key& k) {
    double sigma = k.sigma / 4.0;
    int pad = blurReach(sigma) + 1;
    double w = k.w / 4.0, h = k.h / 4.0;
    int mw = int(std::ceil(w)) + 2 * pad, mh = int(std::ceil(h)) + 2 * pad;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
    cairo_t* cr = cairo_create(s);
    RRect rr{Rect::fromLTWH(pad, pad, w, h), BorderRadius{{k.radii[0] / 4.0, k.radii[1] / 4.0},
                                                          {k.radii[2] / 4.0, k.radii[3] / 4.0},
                                                          {k.radii[4] / 4.0, k.radii[5] / 4.0},
                                                          {k.radii[6] / 4.0, k.radii[7] / 4.0}}};
    CairoPathSink sink{cr};
    appendRRect(sink, rr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    boxBlurA8(cairo_image_surface_get_data(s), mw, mh, cairo_image_surface_get_stride(s), sigma);
    cairo_surface_mark_dirty(s);
    return {s, pad, blurReach(sigma)};
  }

  std::map<Key, Entry> entries_;
  std::list<Key> lru_;
  size_t bytes_ = 0;
};

Cache& cache() {
  static Cache* c = new Cache();  // main thread only; lives for the process
  return *c;
}

// --- nine-patch shadows ----------------------------------------------------------------------

int ninePatchK(const std::vector<ShadowLayer>& layers) {
  // For one layer with dx 0, dy 4, spread 0, largest radius 8 and sigma 2 (reach 4): k = 4 + 0 + 8
  // + 4 = 16, returned as 17, so the template box is 35 pixels square.
  double k = 0;
  for (const ShadowLayer& l : layers) {
    const BorderRadius& r = l.radii;
    double radius = std::max({r.topLeft.x, r.topLeft.y, r.topRight.x, r.topRight.y, r.bottomLeft.x,
                              r.bottomLeft.y, r.bottomRight.x, r.bottomRight.y});
    // The middle row and column must lie past every corner's curve and its blur, and the centre
    // pixel inside every layer's solid part.
    k = std::max(k, std::max(std::abs(l.dx), std::abs(l.dy)) + std::abs(l.spread) + radius +
                        blurReach(l.sigma));
  }
  return int(std::ceil(k)) + 1;
}

// The farthest any layer's blur reaches past the box; a negative spread shrinks the layer and adds
// no room. The same layer gives 4 + 0 + 4 = 8, returned as 9, so the tile side is 35 + 18 = 53.
int ninePatchPad(const std::vector<ShadowLayer>& layers) {
  double pad = 0;
  for (const ShadowLayer& l : layers) {
    pad = std::max(pad, blurReach(l.sigma) + std::max(0.0, l.spread) +
                            std::max(std::abs(l.dx), std::abs(l.dy)));
  }
  return int(std::ceil(pad)) + 1;
}

struct PatchEntry {
  ShadowNinePatch patch;
  std::list<std::vector<int>>::iterator lru;
};

size_t surfaceBytes(cairo_surface_t* s) {
  return s ? size_t(cairo_image_surface_get_stride(s)) * cairo_image_surface_get_height(s) : 0;
}
size_t patchBytes(const ShadowNinePatch& p) {
  return surfaceBytes(p.tile) + surfaceBytes(p.hstrip) + surfaceBytes(p.vstrip);
}

void destroyPatch(ShadowNinePatch& p) {
  for (cairo_surface_t* s : {p.tile, p.hstrip, p.vstrip})
    if (s) cairo_surface_destroy(s);
  p = {};
}

// Surfaces repeating the tile's middle column across `length` columns (hstrip) and its middle
// row down `length` rows (vstrip).
void makeStrips(ShadowNinePatch& p, int length) {
  if (p.hstrip) cairo_surface_destroy(p.hstrip);
  if (p.vstrip) cairo_surface_destroy(p.vstrip);
  const int side = cairo_image_surface_get_width(p.tile), mid = p.pad + p.k;
  const unsigned char* src = cairo_image_surface_get_data(p.tile);
  const int srcStride = cairo_image_surface_get_stride(p.tile);
  p.hstrip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, length, side);
  p.vstrip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, length);
  cairo_surface_flush(p.hstrip);
  cairo_surface_flush(p.vstrip);
  unsigned char* h = cairo_image_surface_get_data(p.hstrip);
  unsigned char* v = cairo_image_surface_get_data(p.vstrip);
  const int hs = cairo_image_surface_get_stride(p.hstrip),
            vs = cairo_image_surface_get_stride(p.vstrip);
  for (int y = 0; y < side; ++y) {
    uint32_t px;
    std::memcpy(&px, src + size_t(y) * srcStride + size_t(mid) * 4, 4);
    auto* row = reinterpret_cast<uint32_t*>(h + size_t(y) * hs);
    std::fill_n(row, length, px);
  }
  const unsigned char* midRow = src + size_t(mid) * srcStride;
  for (int y = 0; y < length; ++y)
    std::memcpy(v + size_t(y) * vs, midRow, size_t(side) * 4);
  cairo_surface_mark_dirty(p.hstrip);
  cairo_surface_mark_dirty(p.vstrip);
  p.stripLength = length;
}

// Each layer is filled into a cleared A8 mask as the box grown by spread on every side and moved
// by (dx, dy), blurred, scaled by its alpha, and merged with c + m − c·m: two layers of 0.5 give
// 0.75. Coverage is then written with alpha 255·c and each colour channel times c, premultiplied
// in the shadow colour.
ShadowNinePatch renderPatch(const std::vector<ShadowLayer>& layers, Color color) {
  ShadowNinePatch p;
  p.k = ninePatchK(layers);
  p.pad = ninePatchPad(layers);
  const int box = 2 * p.k + 1, side = box + 2 * p.pad;
  // Coverage of the layers composited over each other, as drawing them one after another would.
  std::vector<double> coverage(size_t(side) * side, 0.0);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
  for (const ShadowLayer& l : layers) {
    cairo_t* cr = cairo_create(mask);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    RRect rr{Rect::fromLTWH(p.pad + l.dx - l.spread, p.pad + l.dy - l.spread, box + 2 * l.spread,
                            box + 2 * l.spread),
             l.radii};
    CairoPathSink sink{cr};
    appendRRect(sink, rr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    boxBlurA8(data, side, side, stride, l.sigma);
    const double a = std::clamp(l.alpha, 0, 255) / 255.0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        double& c = coverage[size_t(y) * side + x];
        const double m = a * data[size_t(y) * stride + x] / 255.0;
        c = c + m - c * m;
      }
    }
  }
  cairo_surface_destroy(mask);
  p.tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_surface_flush(p.tile);
  unsigned char* out = cairo_image_surface_get_data(p.tile);
  const int stride = cairo_image_surface_get_stride(p.tile);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * stride);
    for (int x = 0; x < side; ++x) {
      const double c = coverage[size_t(y) * side + x];
      auto ch = [c](int v) { return uint32_t(std::lround(v * c)); };
      row[x] = ch(255) << 24 | ch(color.red()) << 16 | ch(color.green()) << 8 | ch(color.blue());
    }
  }
  cairo_surface_mark_dirty(p.tile);
  return p;
}

class PatchCache {
 public:
  // The key is the colour's low 24 bits, then per layer twelve quarter-pixel values and the alpha,
  // so layer order and count are part of it. A miss renders the tile without strips; strips
  // shorter than length are remade at the next power of two from 64 (300 becomes 512), with bytes_
  // adjusted around the remake. The reference points into the map and lasts until an eviction
  // removes that entry.
  const ShadowNinePatch& get(const std::vector<ShadowLayer>& layers, Color color, int length) {
    std::vector<int> key{int(color.value & 0xFFFFFF)};
    for (const ShadowLayer& l : layers) {
      const BorderRadius& r = l.radii;
      for (double v :
           {l.dx, l.dy, l.spread, l.sigma, r.topLeft.x, r.topLeft.y, r.topRight.x, r.topRight.y,
            r.bottomLeft.x, r.bottomLeft.y, r.bottomRight.x, r.bottomRight.y})
        key.push_back(quarter(v));
      key.push_back(l.alpha);
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      lru_.push_front(key);
      it = entries_.emplace(key, PatchEntry{renderPatch(layers, color), lru_.begin()}).first;
      bytes_ += patchBytes(it->second.patch);
    } else {
      lru_.splice(lru_.begin(), lru_, it->second.lru);
    }
    ShadowNinePatch& p = it->second.patch;
    if (p.stripLength < length) {
      // Grown in powers of two: a window being resized does not remake them every frame.
      int grown = 64;
      while (grown < length)
        grown *= 2;
      bytes_ -= patchBytes(p);
      makeStrips(p, grown);
      bytes_ += patchBytes(p);
    }
    // Bounded by count and bytes (strips of a wide window are large); the entry in use stays.
    while ((entries_.size() > kMaxPatches || bytes_ > kMaxPatchBytes) && entries_.size() > 1) {
      auto victim = entries_.find(lru_.back());
      bytes_ -= patchBytes(victim->second.patch);
      destroyPatch(victim->second.patch);
      entries_.erase(victim);
      lru_.pop_back();
    }
    return p;
  }
  size_t size() const { return entries_.size(); }

 private:
  static constexpr size_t kMaxPatches = 256;
  static constexpr size_t kMaxPatchBytes = 32u << 20;
  size_t bytes_ = 0;
  std::map<std::vector<int>, PatchEntry> entries_;
  std::list<std::vector<int>> lru_;
};

PatchCache& patchCache() {
  static PatchCache* c = new PatchCache();  // main thread only; lives for the process
  return *c;
}

}  // namespace

// Sums each box's half-width: widths {3, 3, 5} for sigma 2 give 1 + 1 + 2 = 4.
int blurReach(double sigma) {
  if (sigma <= 0) return 0;
  int reach = 0;
  for (int s : boxSizes(sigma))
    reach += (s - 1) / 2;
  return reach;
}

// Each box runs a row pass then a column pass; a width-1 box (r = 0) would change nothing and is
// skipped. tmp serves as the row copy and then as the column ring.
void boxBlurA8(unsigned char* data, int width, int height, int stride, double sigma) {
  if (sigma <= 0 || width <= 0 || height <= 0) return;
  std::vector<unsigned char> tmp;
  for (int s : boxSizes(sigma)) {
    int r = (s - 1) / 2;
    if (r <= 0) continue;
    blurRows(data, width, height, stride, r, tmp);
    blurColumns(data, width, height, stride, r, tmp);
  }
}

ShadowMask blurredRRectMask(Size size, const BorderRadius& radii, double sigma) {
  return cache().get(size, radii, sigma);
}

size_t shadowMaskCount() {
  return cache().size();
}

const ShadowNinePatch& shadowNinePatch(const std::vector<ShadowLayer>& layers, Color color,
                                       int length) {
  return patchCache().get(layers, color, length);
}

int ninePatchMinSide(const std::vector<ShadowLayer>& layers) {
  return 2 * ninePatchK(layers) + 1;
}

size_t shadowNinePatchCount() {
  return patchCache().size();
}

}  // namespace toolkit
