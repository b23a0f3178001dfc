// A 32-bit pixel buffer in Cairo's ARGB32 layout: premultiplied alpha, one native-endian
// uint32 per pixel (bytes B, G, R, A on little-endian machines).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/painting/color.h"

namespace toolkit {

class Bitmap {
 public:
  // Longest side a bitmap may have; keeps stride and size arithmetic far from overflow.
  static constexpr int kMaxSide = 1 << 15;

  // An empty bitmap (0x0).
  Bitmap() = default;
  // Owns a zeroed (fully transparent) buffer; stride is width*4. Throws std::invalid_argument on
  // negative or oversized dimensions.
  Bitmap(int width, int height);
  // Wraps caller memory (the engine's frame buffer) without owning it; the memory must outlive
  // the bitmap and every Canvas drawing into it. stride is in bytes, a multiple of 4 and at least
  // width*4; throws std::invalid_argument otherwise.
  static Bitmap wrap(uint8_t* pixels, int width, int height, int stride);

  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();

  // A deep copy that owns its memory.
  Bitmap clone() const;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }
  bool ownsMemory() const { return static_cast<bool>(owned_); }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }

  // The stored premultiplied pixel as 0xAARRGGBB; out of range coordinates throw std::out_of_range.
  uint32_t pixel(int x, int y) const;
  // The pixel un-premultiplied back to a colour (what a viewer of the PNG sees).
  Color colorAt(int x, int y) const;
  // Fills every pixel with the colour (premultiplied on the way in).
  void fill(Color c);

  // Writes a PNG file; throws PaintingError when the file cannot be written.
  void writePng(const std::string& path) const;
  // Reads a PNG file written by writePng (or any PNG); throws ImageDecodeError.
  static Bitmap readPng(const std::string& path);

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  uint8_t* data_ = nullptr;
  std::unique_ptr<uint8_t[]> owned_;
};

// Test helpers. Channel differences are of un-premultiplied colours.
bool colorsNear(Color a, Color b, int tolerance);
struct BitmapDiff {
  bool sameSize = true;
  int differingPixels = 0;       // pixels whose largest channel delta exceeds the tolerance
  int maxChannelDelta = 0;       // over all pixels
  int firstX = -1, firstY = -1;  // the first differing pixel in rows from the top; -1: none
};
BitmapDiff compareBitmaps(const Bitmap& a, const Bitmap& b, int tolerance = 0);

}  // namespace toolkit
