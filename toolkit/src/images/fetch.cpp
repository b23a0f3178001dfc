/*
 * Runs the blocking parts of image loading: HTTP(S) downloads driven through a curl multi handle,
 * a disk cache named by hash, written through temporary files and trimmed by age, a header-only
 * pixel-count check, and SVG rendering with optional tinting. One TransferStop is shared by a
 * loader's downloads; each httpGet registers its multi handle with it through a WaitingTransfer
 * for the length of its wait loop, so stop() can wake every poll at once. Failures surface as
 * Error with a kind, except in the cache helpers, which swallow them.
 */
#include "fetch.h"

#include <cairo.h>
#include <curl/curl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "toolkit/async/error.h"
#include "toolkit/painting/errors.h"

namespace toolkit::images_detail {

namespace {

void initCurlOnce() {
  static std::once_flag once;
  // curl_global_init must not run concurrently with other curl calls, so call_once has the first
  // caller run it while the others wait.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::vector<uint8_t> body;
  std::size_t maxBytes;
  bool tooLarge = false;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The limit counts bytes after content decoding, since curl hands decoded data to this callback;
  // e.g. with maxBytes 1000 and 900 bytes stored, a 200-byte chunk is refused.
  if (t->body.size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // makes curl fail the transfer
  }
  t->body.insert(t->body.end(), data, data + n);
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

}  // namespace

// A transfer's multi handle, known to its TransferStop while it may wait in curl_multi_poll.
class WaitingTransfer {
 public:
  WaitingTransfer(TransferStop& stop, CURLM* multi) : stop_(stop), multi_(multi) {
    std::lock_guard lock(stop_.mutex_);
    stop_.waiting_.push_back(multi_);
  }
  // Unregisters under the mutex that stop() holds while waking, so stop() never wakes a multi
  // handle that httpGet is about to clean up; the inner scope in httpGet ends this object before
  // the handles are freed.
  ~WaitingTransfer() {
    std::lock_guard lock(stop_.mutex_);
    std::erase(stop_.waiting_, static_cast<void*>(multi_));
  }
  WaitingTransfer(const WaitingTransfer&) = delete;
  WaitingTransfer& operator=(const WaitingTransfer&) = delete;

 private:
  TransferStop& stop_;
  CURLM* multi_;
};

void TransferStop::stop() {
  stopped_ = true;
  // A wake-up also reaches a poll that starts after it, so a transfer that checked the flag
  // just before it was set does not sleep through it.
  std::lock_guard lock(mutex_);
  for (void* multi : waiting_)
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

std::vector<uint8_t> httpGet(const std::string& url, std::chrono::seconds timeout,
                             std::size_t maxBytes, TransferStop& stop) {
  initCurlOnce();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!curl || !multi) throw Error(ErrorKind::io, "cannot start a transfer for " + url);
  Transfer t{.body = {}, .maxBytes = maxBytes};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Only web URLs may be fetched, also after a redirect: a server must not be able to point
  // the client at file:// or other local schemes.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for timeouts, which transfers running on several threads
  // require.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  // The connect phase is bounded at 10 seconds, the whole transfer at the caller's timeout.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeout.count()));
  // When the server declares a larger Content-Length, curl fails early with
  // CURLE_FILESIZE_EXCEEDED; onData covers bodies that declare none.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // An empty string offers every encoding curl supports and makes it decompress the body.
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  // Driven here rather than by curl_easy_perform, so that stop() can wake the wait for the
  // server at once: a closing program must not sit out a silent server.
  curl_multi_add_handle(multi.get(), c);
  CURLcode rc = CURLE_OK;
  {
    WaitingTransfer waiting(stop, multi.get());
    int running = 1;
    // Each turn does the work that is ready, then waits up to one second for socket activity or a
    // wake-up from stop().
    while (running > 0 && !stop.stopped()) {
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
        rc = CURLE_FAILED_INIT;
        break;
      }
      if (running > 0) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
  }
  int queued = 0;
  // A finished transfer reports its result as a DONE message; when the loop was left through
  // stop(), there is none and rc keeps its value.
  while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
    if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) rc = msg->data.result;
  }
  // Detached before the unique_ptrs clean up the easy and multi handles.
  curl_multi_remove_handle(multi.get(), c);
  // Cancellation is checked first, so a stopped transfer reports cancelled even if it also failed.
  if (stop.stopped()) throw Error(ErrorKind::cancelled, "image loading stopped: " + url);
  // A refusal by onData reaches curl as a write error, so the flag is checked to report it as the
  // size limit instead.
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    throw Error(ErrorKind::io, "image at " + url + " is larger than the download limit");
  }
  if (rc != CURLE_OK) {
    throw Error(ErrorKind::io, "cannot fetch " + url + ": " + curl_easy_strerror(rc));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // 404 and 410 become notFound, so callers can tell a missing image from a failing server; a 304
  // or a 500 becomes io.
  if (status == 404 || status == 410) {
    throw Error(ErrorKind::notFound, "HTTP " + std::to_string(status) + " for " + url);
  }
  if (status < 200 || status >= 300) {
    throw Error(ErrorKind::io, "HTTP " + std::to_string(status) + " for " + url);
  }
  return std::move(t.body);
}

std::filesystem::path diskCachePath(const std::filesystem::path& folder, const std::string& url) {
  // The digest is 64 hex characters, so every name is those plus ".img", whatever the URL holds.
  gchar* hex = g_compute_checksum_for_string(G_CHECKSUM_SHA256, url.data(), gssize(url.size()));
  std::filesystem::path p = folder / (std::string(hex) + ".img");
  g_free(hex);
  return p;
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // Only a read error gives nullopt; an empty file gives an empty vector.
  if (in.bad()) return std::nullopt;
  return bytes;
}

void writeCacheFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ostringstream suffix;
  // The thread id in the name keeps two workers caching the same URL from sharing one temporary
  // file.
  suffix << ".tmp-" << std::this_thread::get_id();
  std::filesystem::path tmp = file;
  tmp += suffix.str();
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  // rename replaces an existing target in one step; if it fails, the temporary file is removed so
  // it does not linger.
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

namespace {
struct DeclaredSize {
  int width = -1, height = -1;
};
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer user) {
  auto* size = static_cast<DeclaredSize*>(user);
  size->width = width;
  size->height = height;
  // A zero size makes the format loaders stop before they allocate the picture.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}
}  // namespace

void checkDeclaredSize(const std::vector<uint8_t>& bytes, int64_t maxPixels,
                       const std::string& what) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  DeclaredSize size;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &size);
  constexpr size_t kChunk = 4096;
  // Feeding stops once size-prepared has fired (width no longer -1) or the loader rejects the
  // bytes, so often only the first 4096-byte chunk is read.
  for (size_t off = 0; off < bytes.size() && size.width < 0; off += kChunk) {
    const size_t n = std::min(kChunk, bytes.size() - off);
    if (!gdk_pixbuf_loader_write(loader, bytes.data() + off, n, nullptr)) break;
  }
  // The result of closing is ignored: the outcome is read only from size.
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  // With maxPixels 67108864, a header declaring 10000x10000 (100000000 pixels) is refused and
  // 8000x8000 passes; a size never reported stays -1 and passes.
  if (size.width > 0 && size.height > 0 && int64_t(size.width) * size.height > maxPixels) {
    throw Error(ErrorKind::format, what + " declares " + std::to_string(size.width) + "x" +
                                       std::to_string(size.height) + " pixels, more than allowed");
  }
}

void trimCacheFolder(const std::filesystem::path& folder, std::uintmax_t maxBytes) {
  struct Entry {
    std::filesystem::path path;
    std::filesystem::file_time_type written;
    std::uintmax_t size;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    // The extension test skips temporary files such as "x.img.tmp-…", whose extension is not
    // ".img".
    if (it->path().extension() != ".img" || !it->is_regular_file(ec)) continue;
    Entry e{it->path(), it->last_write_time(ec), it->file_size(ec)};
    // An entry whose time or size cannot be read is skipped and not counted.
    if (ec) {
      ec.clear();
      continue;
    }
    total += e.size;
    entries.push_back(std::move(e));
  }
  if (total <= maxBytes) return;
  // Oldest writes first, so deletion starts with the least recently written files.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.written < b.written; });
  for (const Entry& e : entries) {
    if (total <= maxBytes) break;
    // A file that cannot be removed is not subtracted, so the loop moves on to newer ones.
    if (std::filesystem::remove(e.path, ec)) total -= e.size;
  }
}

void tintPixels(Bitmap& bitmap, Color tint) {
  const uint32_t ta = uint32_t(tint.alpha());
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap.data() + std::size_t(y) * bitmap.stride());
    for (int x = 0; x < bitmap.width(); ++x) {
      // Pixels are premultiplied ARGB32 in native 32-bit words; only each pixel's alpha is kept,
      // scaled by the tint's with rounding: alpha 255 with tint alpha 128 gives (255*128+127)/255
      // = 128.
      const uint32_t a = ((row[x] >> 24) * ta + 127) / 255;
      // Colour comes from the tint, premultiplied by the new alpha: red 200 at alpha 128 gives
      // (200*128+127)/255 = 100.
      const uint32_t r = (uint32_t(tint.red()) * a + 127) / 255;
      const uint32_t g = (uint32_t(tint.green()) * a + 127) / 255;
      const uint32_t b = (uint32_t(tint.blue()) * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

Image renderSvg(const std::vector<uint8_t>& bytes, const SvgRequest& request) {
  // Both sides must be positive and at most Bitmap::kMaxSide before any bitmap is allocated.
  if (request.pixelWidth <= 0 || request.pixelHeight <= 0 ||
      request.pixelWidth > Bitmap::kMaxSide || request.pixelHeight > Bitmap::kMaxSide) {
    throw ImageDecodeError("SVG \"" + request.assetPath + "\": bad target size " +
                               std::to_string(request.pixelWidth) + "x" +
                               std::to_string(request.pixelHeight),
                           ErrorKind::argument);
  }
  GError* err = nullptr;
  // No base file: the picture cannot pull in other files by reference.
  RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), gsize(bytes.size()), &err);
  if (!handle) {
    std::string why = err ? err->message : "unreadable";
    if (err) g_error_free(err);
    throw ImageDecodeError("SVG \"" + request.assetPath + "\": " + why);
  }
  Bitmap bitmap(request.pixelWidth, request.pixelHeight);
  // Cairo draws straight into the bitmap's memory in premultiplied ARGB32, the layout tintPixels
  // expects.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      bitmap.data(), CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(), bitmap.stride());
  cairo_t* cr = cairo_create(surface);
  // The viewport is the whole target, so the document is fitted to the requested size.
  RsvgRectangle viewport{0, 0, double(request.pixelWidth), double(request.pixelHeight)};
  const gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
  cairo_destroy(cr);
  // Flushed before destruction so all drawing has reached the bitmap's bytes.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  // The handle and cairo objects are already released here, so the error path leaves none behind.
  if (!ok) {
    std::string why = err ? err->message : "cannot render";
    if (err) g_error_free(err);
    throw ImageDecodeError("SVG \"" + request.assetPath + "\": " + why);
  }
  if (request.tint) tintPixels(bitmap, *request.tint);
  return Image::fromBitmap(std::move(bitmap));
}

}  // namespace toolkit::images_detail
