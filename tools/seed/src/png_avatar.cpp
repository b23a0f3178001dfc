/*
 * Paints a size by size RGB image into a buffer from bits of the hash, then encodes it row by row
 * as an 8-bit PNG with libpng; the FILE is closed by its unique_ptr on every return or throw.
 */
#include "png_avatar.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace seed {

void writeAvatarPng(const std::filesystem::path& file, uint64_t hash, int size) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
  if (!f) throw std::runtime_error("cannot write " + file.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot start a PNG");
  }
  std::vector<uint8_t> rows(static_cast<size_t>(size) * size * 3);
  uint8_t bg[3] = {static_cast<uint8_t>(hash), static_cast<uint8_t>(hash >> 8),
                   static_cast<uint8_t>(hash >> 16)};
  uint8_t fg[3];
  for (int c = 0; c < 3; ++c)
    fg[c] = static_cast<uint8_t>(bg[c] / 2 + 128);
  // Hash bytes 3 and 4 place the centre between 0.3 and about 0.7 of size (255 gives 0.3 + 255/640
  // ≈ 0.698); byte 5 sets the radius between 0.2 and about 0.4 of size.
  double cx = size * (0.3 + ((hash >> 24) & 0xff) / 640.0);
  double cy = size * (0.3 + ((hash >> 32) & 0xff) / 640.0);
  double r = size * (0.2 + ((hash >> 40) & 0xff) / 1280.0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      bool in = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
      for (int c = 0; c < 3; ++c)
        rows[(static_cast<size_t>(y) * size + x) * 3 + c] = in ? fg[c] : bg[c];
    }
  }
  // libpng jumps back here on an encoding error; the structs are freed before throwing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode " + file.string());
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y)
    png_write_row(png, &rows[static_cast<size_t>(y) * size * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace seed
