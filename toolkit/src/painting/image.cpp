/*
 * Decodes encoded image bytes with GdkPixbuf into premultiplied ARGB Bitmaps and wraps them in
 * Image, whose shared Impl holds the pixels and a Cairo surface over them. decodeBytes writes the
 * whole buffer to a loader; its signal handlers shrink the output to the size hint and record how
 * many rows arrived. Empty, failing, truncated or oversized input is rejected with
 * ImageDecodeError. Otherwise the EXIF orientation is applied, the pixbuf is rescaled if the
 * loader ignored the hint, and the pixels are converted. decodeFile reads the file into memory
 * first and reports open failures as notFound or io.
 */
#include "toolkit/painting/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "image_impl.h"
#include "toolkit/painting/errors.h"

namespace toolkit {

// The surface points into bitmap's memory, so the pixels must stay where they are for as long as
// the surface exists. Copying Impl is deleted for that reason.
Image::Impl::Impl(Bitmap b) : bitmap(std::move(b)) {
  surface = cairo_image_surface_create_for_data(bitmap.data(), CAIRO_FORMAT_ARGB32, bitmap.width(),
                                                bitmap.height(), bitmap.stride());
}

// Only the surface is released here. The bitmap member is destroyed after this body runs, so the
// surface never outlives the pixels it reads.
Image::Impl::~Impl() {
  cairo_surface_destroy(surface);
}

namespace {

constexpr int kMaxImageSide = Bitmap::kMaxSide;

// Fits (w, h) inside the hint, keeping the aspect ratio; never enlarges.
void fitToHint(int& w, int& h, DecodeSize hint) {
  // For example, 4000x3000 with maxWidth 1000 and maxHeight 1000 gives a scale of min(0.25, 0.333)
  // = 0.25, so the result is 1000x750. A limit of zero or less means that side is unlimited.
  double scale = 1.0;
  if (hint.maxWidth > 0 && w > hint.maxWidth) scale = std::min(scale, double(hint.maxWidth) / w);
  if (hint.maxHeight > 0 && h > hint.maxHeight) scale = std::min(scale, double(hint.maxHeight) / h);
  if (scale < 1.0) {
    // Rounding could reach zero for extreme aspect ratios, so each side is kept at 1 or more.
    w = std::max(1, int(std::lround(w * scale)));
    h = std::max(1, int(std::lround(h * scale)));
  }
}

// The state is shared with both signal handlers through the user-data pointer. It lives on
// decodeBytes' stack, so the handlers may only fire during write and close.
struct LoadState {
  DecodeSize hint;
  int rowsDone = 0;  // bottom of the lowest area the loader has filled in
};

// This is called once the loader knows the image size and before it decodes pixels. Asking for a
// smaller size lets loaders that support it decode directly at the target size.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  const LoadState* state = static_cast<const LoadState*>(data);
  int w = width, h = height;
  fitToHint(w, h, state->hint);
  if (w != width || h != height) gdk_pixbuf_loader_set_size(loader, w, h);
}

// rowsDone keeps the highest y + height reported. For example, updates covering rows (0,16) and
// then (16,16) leave it at 32.
void onAreaUpdated(GdkPixbufLoader*, int, int y, int, int height, gpointer data) {
  LoadState* state = static_cast<LoadState*>(data);
  state->rowsDone = std::max(state->rowsDone, y + height);
}

struct GObjectDeleter {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, GObjectDeleter>;
using PixbufPtr = std::unique_ptr<GdkPixbuf, GObjectDeleter>;

// Takes ownership of err and frees it, returning its message or the fallback when there is none.
std::string takeMessage(GError* err, const char* fallback) {
  std::string msg = err && err->message ? err->message : fallback;
  if (err) g_error_free(err);
  return msg;
}

// Converts any channel count to ARGB32 held in a native uint32: alpha in the top byte, then
// premultiplied R, G and B. Rows are walked with each side's own stride. Premultiplying rounds to
// nearest, so 200 at alpha 128 gives (25600 + 127) / 255 = 100.
Bitmap toBitmap(GdkPixbuf* pb) {
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int channels = gdk_pixbuf_get_n_channels(pb), rowstride = gdk_pixbuf_get_rowstride(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb);
  const guint8* src = gdk_pixbuf_read_pixels(pb);
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y) {
    const guint8* s = src + size_t(y) * rowstride;
    auto* d = reinterpret_cast<uint32_t*>(out.data() + size_t(y) * out.stride());
    for (int x = 0; x < w; ++x, s += channels) {
      // Without an alpha channel a is 255, and mul returns v unchanged: for v = 255, (65025 + 127)
      // / 255 = 255.
      uint32_t a = alpha ? s[3] : 255;
      auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
      d[x] = (a << 24) | (mul(s[0]) << 16) | (mul(s[1]) << 8) | mul(s[2]);
    }
  }
  return out;
}

Image decodeBytes(std::span<const uint8_t> bytes, DecodeSize hint, const std::string& source) {
  if (bytes.empty()) throw ImageDecodeError("cannot decode image " + source + ": no data");
  LoaderPtr loader(gdk_pixbuf_loader_new());
  LoadState state{hint};
  // Both handlers receive &state, which stays alive through the write and close calls below.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &state);
  g_signal_connect(loader.get(), "area-updated", G_CALLBACK(onAreaUpdated), &state);
  GError* err = nullptr;
  // The whole buffer is written in one call, and a false return means the loader rejected the
  // data.
  bool ok = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &err);
  if (!ok) {
    std::string msg = takeMessage(err, "unreadable data");
    // The loader is closed, ignoring its error, before throwing, because GdkPixbuf expects a
    // loader to be closed before it is released.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    throw ImageDecodeError("cannot decode image " + source + ": " + msg);
  }
  // Close can still fail when the format needs more data than was given.
  if (!gdk_pixbuf_loader_close(loader.get(), &err)) {
    throw ImageDecodeError("cannot decode image " + source + ": " +
                           takeMessage(err, "incomplete data"));
  }
  // The pixbuf belongs to the loader, so it is not unreferenced here and stays valid while the
  // loader lives.
  GdkPixbuf* raw = gdk_pixbuf_loader_get_pixbuf(loader.get());  // first frame of animations
  if (!raw) throw ImageDecodeError("cannot decode image " + source + ": no image in data");
  // Some loaders (PNG) close without error on truncated data and hand out a partly filled
  // image; a cut-off file must not pass as a good one.
  if (state.rowsDone < gdk_pixbuf_get_height(raw)) {
    throw ImageDecodeError("cannot decode image " + source + ": data ends before the image does");
  }
  // Photos from cameras store their rotation in EXIF; show them upright.
  PixbufPtr pb(gdk_pixbuf_apply_embedded_orientation(raw));
  if (!pb) throw ImageDecodeError("cannot decode image " + source + ": out of memory");
  int w = gdk_pixbuf_get_width(pb.get()), h = gdk_pixbuf_get_height(pb.get());
  int tw = w, th = h;
  fitToHint(tw, th, hint);
  // The size limit applies to the size after the hint, so a huge photo still decodes when the hint
  // brings it within kMaxImageSide. The message reports the decoded size.
  if (tw > kMaxImageSide || th > kMaxImageSide) {
    throw ImageDecodeError("cannot decode image " + source + ": " + std::to_string(w) + "x" +
                           std::to_string(h) + " is too large (ask for a smaller decode size)");
  }
  tw = w;
  th = h;
  fitToHint(tw, th, hint);
  if (tw != w || th != h) {  // loaders that ignore the requested size
    // HYPER is GdkPixbuf's highest-quality filter. The scaled pixbuf replaces pb, which releases
    // the unscaled one.
    pb.reset(gdk_pixbuf_scale_simple(pb.get(), tw, th, GDK_INTERP_HYPER));
    if (!pb) throw ImageDecodeError("cannot decode image " + source + ": out of memory");
  }
  return Image::fromBitmap(toBitmap(pb.get()));
}

}  // namespace

// An empty Bitmap gives a default Image with no Impl, which then reports zero width and height and
// an empty bitmap.
Image Image::fromBitmap(Bitmap pixels) {
  if (pixels.isEmpty()) return Image();
  if (!pixels.ownsMemory()) pixels = pixels.clone();  // an image must not alias caller memory
  return Image(std::make_shared<const Impl>(std::move(pixels)));
}

Image Image::fromPixels(const uint8_t* pixels, int width, int height, int stride) {
  // The caller's buffer is wrapped only long enough to be cloned. The const_cast exists only to
  // satisfy wrap's signature.
  Bitmap wrapped = Bitmap::wrap(const_cast<uint8_t*>(pixels), width, height, stride);
  return fromBitmap(wrapped.clone());
}

Image Image::decode(std::span<const uint8_t> bytes, DecodeSize hint) {
  return decodeBytes(bytes, hint, "from memory");
}

Image Image::decodeFile(const std::string& path, DecodeSize hint) {
  // The file is read completely before decoding, so the decoder works on the same in-memory path
  // as decode().
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    int err = errno;
    throw ImageDecodeError("cannot decode image " + path + ": " + std::strerror(err),
                           err == ENOENT ? ErrorKind::notFound : ErrorKind::io);
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // bad() reports a failed read, while reaching the end of the file on its own is the normal
  // finish.
  if (in.bad())
    throw ImageDecodeError("cannot decode image " + path + ": read error", ErrorKind::io);
  return decodeBytes(bytes, hint, path);
}

int Image::width() const {
  return impl_ ? impl_->bitmap.width() : 0;
}
int Image::height() const {
  return impl_ ? impl_->bitmap.height() : 0;
}

const Bitmap& Image::bitmap() const {
  // An empty Image returns this static empty Bitmap, so callers always receive a valid reference.
  static const Bitmap empty;
  return impl_ ? impl_->bitmap : empty;
}

}  // namespace toolkit
