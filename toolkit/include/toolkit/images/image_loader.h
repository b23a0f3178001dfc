// Loads images without blocking the main thread: asset, file and memory bytes are decoded and
// network images fetched (libcurl) on a small worker pool; results come back as tasks on the
// loop that asked. Decoded images are kept in a memory cache bounded by bytes (least recently
// used first out), keyed by source and decode size; network bytes are also kept in a disk cache
// keyed by a hash of the URL, so a second run shows them without a fetch.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "toolkit/async/future.h"
#include "toolkit/images/image_source.h"
#include "toolkit/widgets/framework/inherited.h"

namespace toolkit {

// Maps a URL of a local service (the embedded file store's download URLs) to the local file
// holding its bytes, asynchronously (the owner of the files may have to be asked). A failed
// future (or a throw) refuses the URL, and the load fails with that error. Called on the main
// thread; the future completes on the loop that asked.
using UrlResolver = std::function<Future<std::filesystem::path>(std::string_view url)>;

struct ImageLoaderOptions {
  int workers = 4;
  std::size_t memoryCacheBytes = std::size_t(128) << 20;
  // Where fetched bytes are kept between runs (the app's cache folder); empty: no disk cache.
  std::filesystem::path diskCacheFolder{};
  // The folder is trimmed to this, oldest entries first, as new entries are written.
  std::uintmax_t diskCacheBytes = std::uintmax_t(256) << 20;
  // Answers URLs that are neither http nor https; without it such URLs fail.
  UrlResolver resolveUrl{};
  std::chrono::seconds networkTimeout{30};
  std::size_t maxDownloadBytes = std::size_t(64) << 20;
};

// Counters for tests and benchmarks.
struct ImageLoaderStats {
  int decodes = 0;  // images decoded or SVGs rendered
  int networkFetches = 0;
  int diskCacheHits = 0;
  int memoryCacheHits = 0;
};

class ImageLoader {
 public:
  explicit ImageLoader(ImageLoaderOptions options = {});
  // Stops the workers and waits for them: downloads in flight are aborted at once (also one
  // waiting on a server that does not answer), a decode under way finishes first. Futures
  // still pending never complete.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Main thread only. The image when it is in the memory cache (counts as a use).
  std::optional<Image> cached(const ImageSource& source, DecodeSize size = {});
  // Main thread only; needs a current loop, which must outlive the loader. Completes on that
  // loop with the image, or fails with Error (notFound for a missing asset or file or an HTTP
  // 404, io for other network failures, argument for a URL nobody may load) or ImageDecodeError.
  // Concurrent loads of one key share one job.
  Future<Image> load(const ImageSource& source, DecodeSize size = {});

  // As cached/load, for an SVG asset rendered with librsvg.
  std::optional<Image> cachedSvg(const SvgRequest& request);
  Future<Image> loadSvg(const SvgRequest& request);

  std::size_t memoryCacheBytes() const;
  void clearMemoryCache();
  // Main thread only.
  ImageLoaderStats stats() const;

  // The loader widgets use where no ImageLoaderScope gives one: set by the app at start (with
  // its cache folder and URL resolver); created with default options on first use otherwise.
  static std::shared_ptr<ImageLoader> shared();
  static void setShared(std::shared_ptr<ImageLoader> loader);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// Gives a subtree its image loader.
class ImageLoaderScope final : public InheritedWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::shared_ptr<ImageLoader> loader{};
    WidgetPtr child{};
  };
  explicit ImageLoaderScope(Props p)
      : InheritedWidget(p.key, p.child), loader(std::move(p.loader)) {}
  const std::shared_ptr<ImageLoader> loader;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const ImageLoaderScope&>(old).loader != loader;
  }
  // The nearest scope's loader, else ImageLoader::shared(). Never null.
  static std::shared_ptr<ImageLoader> of(BuildContext& context);
};

}  // namespace toolkit
