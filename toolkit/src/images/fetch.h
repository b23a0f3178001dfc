// Blocking helpers the loader's workers run: HTTP(S) downloads, the disk cache and SVG
// rendering. Safe to call from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/images/image_source.h"

namespace toolkit::images_detail {

// Stops the downloads of several threads at once: after stop(), every httpGet given this object
// ends promptly, also one waiting on a server that does not answer, instead of at its timeout.
// Thread-safe.
class TransferStop {
 public:
  void stop();
  bool stopped() const { return stopped_.load(); }

 private:
  friend class WaitingTransfer;
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::vector<void*> waiting_;  // the curl multi handles of the transfers in flight
};

// Downloads an http or https URL (redirects followed, but only to http or https). Throws
// Error(notFound) for HTTP 404 and 410, Error(io) for other failures and statuses, and
// Error(cancelled) once `stop` is stopped.
std::vector<uint8_t> httpGet(const std::string& url, std::chrono::seconds timeout,
                             std::size_t maxBytes, TransferStop& stop);

// The disk cache file of a URL: a SHA-256 of the URL, so no part of the URL reaches the path.
std::filesystem::path diskCachePath(const std::filesystem::path& folder, const std::string& url);
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& file);
// Writes beside the target and renames over it, so a reader never sees half a file. Failures
// are ignored: the cache is an optimisation.
void writeCacheFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// Refuses (Error(format)) an image whose header declares more than maxPixels pixels, before any
// pixel is decoded: a few hundred bytes from a server must not make the client allocate
// gigabytes. Bytes whose size cannot be read pass; the decoder then reports them.
void checkDeclaredSize(const std::vector<uint8_t>& bytes, int64_t maxPixels,
                       const std::string& what);

// Deletes the least recently written cache files until the folder holds at most maxBytes.
// Files being written (".tmp-") are left alone. Failures are ignored.
void trimCacheFolder(const std::filesystem::path& folder, std::uintmax_t maxBytes);

// Renders SVG bytes to a premultiplied image of the request's size, tinted if asked. Throws
// ImageDecodeError for bytes librsvg cannot read.
Image renderSvg(const std::vector<uint8_t>& bytes, const SvgRequest& request);

// Replaces the colour of every pixel with `tint`, keeping coverage (alpha times tint alpha).
void tintPixels(Bitmap& bitmap, Color tint);

}  // namespace toolkit::images_detail
