// Immutable decoded images: shared and cheap to copy, safe to draw any number of times.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "toolkit/painting/bitmap.h"

namespace toolkit {

// Asks the decoder for a smaller image (thumbnails): the image is scaled down, keeping its aspect
// ratio, to fit inside maxWidth x maxHeight. 0 means no limit on that side. Never scales up.
struct DecodeSize {
  int maxWidth = 0;
  int maxHeight = 0;
};

class Image {
 public:
  // A null image (isNull()); drawing it draws nothing.
  Image() = default;
  // Takes the pixels (premultiplied ARGB32) over; an empty bitmap gives a null image.
  static Image fromBitmap(Bitmap pixels);
  // Copies caller pixels (premultiplied ARGB32 with the given stride in bytes).
  static Image fromPixels(const uint8_t* pixels, int width, int height, int stride);
  // Decodes PNG, JPEG, GIF (first frame), BMP, TIFF, ICO and WebP/SVG where a loader is
  // installed. Throws ImageDecodeError naming the cause (empty input, unknown format, corrupt).
  static Image decode(std::span<const uint8_t> bytes, DecodeSize hint = {});
  // As decode, from a file; the error message names the path (also for a missing file).
  static Image decodeFile(const std::string& path, DecodeSize hint = {});

  bool isNull() const { return !impl_; }
  int width() const;
  int height() const;
  // The pixels; an empty bitmap for a null image.
  const Bitmap& bitmap() const;
  // Identity: two copies of one decoded image compare equal.
  bool operator==(const Image& o) const { return impl_ == o.impl_; }

  struct Impl;

 private:
  explicit Image(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
  friend class Canvas;
};

}  // namespace toolkit
