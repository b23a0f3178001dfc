// What an Image shares between its copies: the pixels and a Cairo surface over them.
#pragma once

#include <cairo.h>

#include "toolkit/painting/image.h"

namespace toolkit {

struct Image::Impl {
  explicit Impl(Bitmap b);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  Bitmap bitmap;
  // Reads bitmap's memory; never drawn into, so sharing it between canvases is safe.
  cairo_surface_t* surface = nullptr;
};

}  // namespace toolkit
