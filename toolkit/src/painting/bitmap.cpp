/*
 * Holds 32-bit premultiplied ARGB pixels in rows of stride_ bytes, in the layout cairo's ARGB32
 * format uses, and reads and writes them as PNG through cairo. The pixels live either in a buffer
 * the bitmap owns or in caller memory it wraps. Colours go in through premultiply and come out
 * through unpremultiply, so colorAt and comparisons work in straight alpha. compareBitmaps walks
 * two equal-sized bitmaps and reports the largest channel difference, how many pixels exceed a
 * tolerance, and the first such pixel in row order.
 */
#include "toolkit/painting/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "toolkit/painting/errors.h"

namespace toolkit {

namespace {

constexpr int kMaxSide = Bitmap::kMaxSide;

uint32_t premultiply(Color c) {
  uint32_t a = c.alpha();
  // Rounds to nearest: alpha 128 and red 255 give (255*128 + 127) / 255 = 128.
  auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
  return (a << 24) | (mul(c.red()) << 16) | (mul(c.green()) << 8) | mul(c.blue());
}

Color unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  // A fully transparent pixel carries no colour, so it always reads as transparent.
  if (a == 0) return colors::transparent;
  // Rounds and caps at 255, so a channel above alpha cannot overflow a byte; alpha 128 with
  // channel 128 gives (32640 + 64) / 128 = 255.
  auto div = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return Color::fromARGB(a, div((p >> 16) & 0xFF), div((p >> 8) & 0xFF), div(p & 0xFF));
}

}  // namespace

Bitmap::Bitmap(int width, int height) {
  // Both sides must lie in [0, kMaxSide]; a zero side is allowed and gives an empty bitmap.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
    throw std::invalid_argument("Bitmap: bad size " + std::to_string(width) + "x" +
                                std::to_string(height));
  }
  width_ = width;
  height_ = height;
  // Owned buffers are packed: 4 bytes per pixel, no row padding.
  stride_ = width * 4;
  size_t bytes = size_t(stride_) * size_t(height);
  // With a zero side, no buffer is allocated.
  if (bytes > 0) {
    owned_ = std::make_unique<uint8_t[]>(bytes);  // value-initialised: transparent
    data_ = owned_.get();
  }
}

Bitmap Bitmap::wrap(uint8_t* pixels, int width, int height, int stride) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) {
    throw std::invalid_argument("Bitmap::wrap: bad size");
  }
  // Wrapped rows may carry padding, but each must hold a full row of whole pixels.
  if (stride < width * 4 || stride % 4 != 0) {
    throw std::invalid_argument("Bitmap::wrap: stride " + std::to_string(stride) +
                                " is not a multiple of 4 of at least width*4");
  }
  // Null pixels are accepted only when the bitmap is empty.
  if (!pixels && width > 0 && height > 0) throw std::invalid_argument("Bitmap::wrap: null pixels");
  Bitmap b;
  b.width_ = width;
  b.height_ = height;
  b.stride_ = stride;
  // owned_ stays empty, so the wrapped memory is not freed here and must outlive the bitmap.
  b.data_ = pixels;
  return b;
}

// The moved-from bitmap is left empty, with zero sizes and null data.
Bitmap::Bitmap(Bitmap&& o) noexcept
    : width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)),
      stride_(std::exchange(o.stride_, 0)),
      data_(std::exchange(o.data_, nullptr)),
      owned_(std::move(o.owned_)) {}

Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
  if (this != &o) {
    width_ = std::exchange(o.width_, 0);
    height_ = std::exchange(o.height_, 0);
    stride_ = std::exchange(o.stride_, 0);
    data_ = std::exchange(o.data_, nullptr);
    owned_ = std::move(o.owned_);
  }
  return *this;
}

Bitmap::~Bitmap() = default;

Bitmap Bitmap::clone() const {
  // The copy always owns a packed buffer, whatever the source's stride or ownership; copying row
  // by row drops any padding.
  Bitmap copy(width_, height_);
  for (int y = 0; y < height_; ++y) {
    std::memcpy(copy.data_ + size_t(y) * copy.stride_, data_ + size_t(y) * stride_,
                size_t(width_) * 4);
  }
  return copy;
}

uint32_t Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("Bitmap::pixel(" + std::to_string(x) + ", " + std::to_string(y) +
                            ") outside " + std::to_string(width_) + "x" + std::to_string(height_));
  }
  uint32_t v;
  // memcpy reads the pixel without assuming its address is aligned.
  std::memcpy(&v, data_ + size_t(y) * stride_ + size_t(x) * 4, 4);
  return v;
}

Color Bitmap::colorAt(int x, int y) const {
  return unpremultiply(pixel(x, y));
}

void Bitmap::fill(Color c) {
  uint32_t v = premultiply(c);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride_);
    std::fill(row, row + width_, v);
  }
}

void Bitmap::writePng(const std::string& path) const {
  // An empty bitmap is refused before any cairo surface is made.
  if (isEmpty()) throw PaintingError("cannot write an empty bitmap to " + path);
  // Cairo only reads the buffer here; the const_cast never leads to a write.
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      const_cast<uint8_t*>(data_), CAIRO_FORMAT_ARGB32, width_, height_, stride_);
  cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  // Destroyed before the status check, so the surface is released on failure too.
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    throw PaintingError("cannot write PNG " + path + ": " + cairo_status_to_string(st));
  }
}

Bitmap Bitmap::readPng(const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  cairo_status_t st = cairo_surface_status(s);
  // Cairo reports failure through an error surface, which is destroyed before throwing.
  if (st != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw ImageDecodeError("cannot read PNG " + path + ": " + cairo_status_to_string(st));
  }
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  // Copies into an owned, packed bitmap, since the loaded surface's stride may differ.
  Bitmap out(w, h);
  cairo_t* cr = cairo_create(
      cairo_image_surface_create_for_data(out.data_, CAIRO_FORMAT_ARGB32, w, h, out.stride_));
  cairo_surface_destroy(cairo_get_target(cr));  // the context keeps its own reference
  // SOURCE replaces the destination pixels instead of blending, so the copy is exact.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return out;
}

bool colorsNear(Color a, Color b, int tolerance) {
  return std::abs(a.alpha() - b.alpha()) <= tolerance && std::abs(a.red() - b.red()) <= tolerance &&
         std::abs(a.green() - b.green()) <= tolerance && std::abs(a.blue() - b.blue()) <= tolerance;
}

BitmapDiff compareBitmaps(const Bitmap& a, const Bitmap& b, int tolerance) {
  BitmapDiff d;
  if (a.width() != b.width() || a.height() != b.height()) {
    // Different sizes return at once, with only sameSize changed from its default.
    d.sameSize = false;
    return d;
  }
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      Color ca = a.colorAt(x, y), cb = b.colorAt(x, y);
      int delta = std::max({std::abs(ca.alpha() - cb.alpha()), std::abs(ca.red() - cb.red()),
                            std::abs(ca.green() - cb.green()), std::abs(ca.blue() - cb.blue())});
      d.maxChannelDelta = std::max(d.maxChannelDelta, delta);
      // Differences within tolerance still raise maxChannelDelta but are not counted.
      if (delta <= tolerance) continue;
      // The post-increment test is true only for the first differing pixel in row-major order,
      // which is recorded.
      if (d.differingPixels++ == 0) {
        d.firstX = x;
        d.firstY = y;
      }
    }
  }
  return d;
}

}  // namespace toolkit
