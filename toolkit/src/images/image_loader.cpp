/*
 * Turns image sources into decoded Images on a pool of worker threads, keeping a memory cache and
 * request deduplication on the caller's event-loop thread. load() and loadSvg() build a cache key
 * and a job; run() answers from the memory cache or from a job in flight for the same loop and
 * key, and otherwise records a completer and queues the job. A worker runs the job and posts the
 * result back to the requesting loop, where finish() fills the cache and completes the waiters.
 * Network jobs try a disk cache before downloading, and URLs of other schemes can be mapped to
 * files by an optional resolver.
 */
#include "toolkit/images/image_loader.h"

#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fetch.h"
#include "memory_cache.h"
#include "toolkit/async/error.h"

namespace toolkit {

using images_detail::MemoryCache;

namespace {

// Larger pictures than this (a 8000 x 8000 photo) are refused from the network.
constexpr int64_t kMaxPixels = int64_t(64) << 20;

// Disk cache trims happen on the 1st, 33rd, 65th write and so on, counted per loader.
constexpr int kTrimEvery = 32;

bool isWebUrl(std::string_view url) {
  auto lower = [](std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
  };
  return lower(url, "http://") || lower(url, "https://");
}

}  // namespace

// ---- ImageSource -----------------------------------------------------------------------------

ImageSource ImageSource::asset(std::string path, std::shared_ptr<const AssetBundle> bundle) {
  return {
      .kind = Kind::asset, .location = std::move(path), .bytes = {}, .bundle = std::move(bundle)};
}
ImageSource ImageSource::file(std::string path) {
  return {.kind = Kind::file, .location = std::move(path)};
}
ImageSource ImageSource::memory(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                std::string name) {
  return {.kind = Kind::memory, .location = std::move(name), .bytes = std::move(bytes)};
}
ImageSource ImageSource::network(std::string url) {
  return {.kind = Kind::network, .location = std::move(url)};
}

std::string ImageSource::cacheKey(DecodeSize size) const {
  static const char* const kinds[] = {"asset", "file", "memory", "network"};
  // Names are indexed by the enum's numeric value, so they follow the declaration order of Kind.
  std::string key = kinds[int(kind)];
  if (kind == Kind::asset) {
    // One path in two bundles gives two entries; without a bundle, the default's current id is
    // used, e.g. "asset#1@200x100:icons/a.png".
    key += "#" + std::to_string(bundle ? bundle->id() : AssetBundle::defaultBundle()->id());
  }
  // The decode size is in every key, so each size is decoded and cached separately.
  key += "@" + std::to_string(size.maxWidth) + "x" + std::to_string(size.maxHeight) + ":";
  key += location;
  return key;
}

std::string SvgRequest::cacheKey() const {
  std::string key =
      "svg#" + std::to_string(bundle ? bundle->id() : AssetBundle::defaultBundle()->id());
  key += "@" + std::to_string(pixelWidth) + "x" + std::to_string(pixelHeight);
  // For no tint this gives keys like "svg#1@24x24~none:icons/x.svg".
  key += tint ? "~" + std::to_string(tint->value) : std::string("~none");
  key += ":" + assetPath;
  return key;
}

// ---- The loader ------------------------------------------------------------------------------

struct ImageLoader::Impl : std::enable_shared_from_this<ImageLoader::Impl> {
  using Work = std::function<Image()>;

  // Jobs are told apart by the loop's handle, not its address: a loop made after another was
  // destroyed may be given its address, and must not wait on a job the old one started.
  struct PendingKey {
    std::shared_ptr<const RemoteLoop> loop;
    std::string key;
    bool operator==(const PendingKey&) const = default;
  };
  struct PendingHash {
    size_t operator()(const PendingKey& k) const {
      // Mixes the key text with the handle's address; equality still compares the handle itself.
      return std::hash<std::string>()(k.key) ^ std::hash<const void*>()(k.loop.get());
    }
  };

  explicit Impl(ImageLoaderOptions o) : options(std::move(o)), cache(options.memoryCacheBytes) {}

  void start() {
    // At least one worker runs, even if options.workers is zero or negative.
    const int n = std::max(1, options.workers);
    for (int i = 0; i < n; ++i)
      threads.emplace_back([this] { workerMain(); });
  }

  void shutdown() {
    stop.stop();  // downloads in flight end now
    {
      std::lock_guard lock(mutex);
      // Queued jobs are dropped and never run.
      queue.clear();
    }
    wake.notify_all();
    // Joining waits for the jobs already running, which end soon because their downloads see the
    // stop.
    for (auto& t : threads)
      t.join();
    threads.clear();
  }

  void workerMain() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        // Wakes for a queued job or for stop; once stopped, jobs left in the queue are not run.
        wake.wait(lock, [this] { return stop.stopped() || !queue.empty(); });
        if (stop.stopped()) return;
        job = std::move(queue.front());
        queue.pop_front();
      }
      job();
    }
  }

  Future<Image> run(const std::string& key, Work work) {
    // Must be called on a thread running an EventLoop; the future completes on that loop.
    EventLoop& loop = EventLoop::currentOrThrow();
    if (auto ready = existing(loop, key)) return *ready;
    Future<Image> result = addPending(loop, key);
    enqueue(PendingKey{loop.remote(), key}, std::move(work));
    return result;
  }

  // A local service's URL: the resolver names the file first, then a worker decodes it.
  Future<Image> runResolved(const std::string& key, const std::string& url, DecodeSize size) {
    EventLoop& loop = EventLoop::currentOrThrow();
    if (auto ready = existing(loop, key)) return *ready;
    Future<Image> result = addPending(loop, key);
    const PendingKey pk{loop.remote(), key};
    Future<std::filesystem::path> file;
    try {
      file = options.resolveUrl(url);
    } catch (...) {
      // A resolver that throws becomes a failed future, so its error reaches the waiters through
      // finish().
      file = Future<std::filesystem::path>::error(std::current_exception());
    }
    // The callbacks hold only a weak pointer, so a loader destroyed before the resolver answers is
    // not touched.
    std::weak_ptr<Impl> weak = weak_from_this();
    file.then([weak, pk, size](const std::filesystem::path& path) {
          auto self = weak.lock();
          if (!self) return;
          // The resolved file is decoded on a worker like any other job and returns the usual way
          // through enqueue.
          self->enqueue(pk, [path, size] { return Image::decodeFile(path.string(), size); });
        })
        .catchError([weak, pk](std::exception_ptr error) {
          if (auto self = weak.lock()) self->finish(pk, std::nullopt, error);
        });
    return result;
  }

  // The image from the memory cache, or the future of the job already running for `key`.
  std::optional<Future<Image>> existing(EventLoop& loop, const std::string& key) {
    if (auto image = cache.get(key)) {
      ++memoryHits;
      return Future<Image>::value(*image);
    }
    auto it = pending.find(PendingKey{loop.remote(), key});
    // A second request for the same key on the same loop gets the first one's future, so the job
    // runs once.
    if (it != pending.end()) return it->second.front().future();
    return std::nullopt;
  }

  Future<Image> addPending(EventLoop& loop, const std::string& key) {
    // The jobs of loops that are gone never answer: their waiters are let go here.
    std::erase_if(pending, [](const auto& entry) { return !entry.first.loop->alive(); });
    Completer<Image> completer(loop);
    pending[PendingKey{loop.remote(), key}].push_back(completer);
    return completer.future();
  }

  void enqueue(const PendingKey& pk, Work work) {
    {
      std::lock_guard lock(mutex);
      queue.push_back([weak = weak_from_this(), pk, work = std::move(work), this] {
        std::optional<Image> image;
        std::exception_ptr error;
        try {
          image = work();
          // Counts every job that succeeded, disk cache hits included.
          ++decodes;
        } catch (...) {
          error = std::current_exception();
        }
        // After shutdown the result is discarded and nothing is posted.
        if (stop.stopped()) return;
        // Only the main thread touches the cache and the completers. A loop destroyed
        // meanwhile drops the post.
        pk.loop->post([weak, pk, image = std::move(image), error] {
          if (auto self = weak.lock()) self->finish(pk, image, error);
        });
      });
    }
    wake.notify_one();
  }

  void finish(const PendingKey& pk, const std::optional<Image>& image, std::exception_ptr error) {
    // The image is cached even when no pending entry is left for it.
    if (image) cache.put(pk.key, *image);
    auto it = pending.find(pk);
    if (it == pending.end()) return;
    // Waiters are moved out and the entry erased before any completes, so a completion that asks
    // for the same key starts a new entry instead of changing this one mid-loop.
    std::vector<Completer<Image>> waiting = std::move(it->second);
    pending.erase(it);
    for (const auto& c : waiting) {
      if (image)
        c.complete(*image);
      else
        c.completeError(error);
    }
  }

  Work networkWork(const std::string& url, DecodeSize size) {
    if (url.empty()) {
      // Errors are thrown from the job rather than here, so waiters get them the same way as any
      // failed load.
      return []() -> Image { throw Error(ErrorKind::argument, "empty image URL"); };
    }
    if (!isWebUrl(url)) {
      // Local services' URLs are only honoured when their owner maps them to a file (load()
      // sends them to runResolved when a resolver is set).
      return [url]() -> Image {
        throw Error(ErrorKind::argument, "cannot load an image from \"" + url + "\"");
      };
    }
    // Captures this: the job runs only on a worker, and shutdown() joins every worker.
    return [this, url, size] {
      std::filesystem::path cacheFile;
      if (!options.diskCacheFolder.empty()) {
        cacheFile = images_detail::diskCachePath(options.diskCacheFolder, url);
        if (auto bytes = images_detail::readWholeFile(cacheFile)) {
          try {
            // A cached entry passes the same pixel-count check as a fresh download.
            images_detail::checkDeclaredSize(*bytes, kMaxPixels, url);
            Image image = Image::decode(*bytes, size);
            ++diskHits;
            return image;
          } catch (const std::exception&) {
            std::error_code ec;  // a damaged entry is dropped and fetched again
            std::filesystem::remove(cacheFile, ec);
          }
        }
      }
      ++fetches;
      std::vector<uint8_t> bytes =
          images_detail::httpGet(url, options.networkTimeout, options.maxDownloadBytes, stop);
      // Checked before decoding, so an oversized header is refused without allocating its pixels.
      images_detail::checkDeclaredSize(bytes, kMaxPixels, url);
      Image image = Image::decode(bytes, size);
      // Only bytes that decoded are kept, so a broken response is fetched again next time.
      if (!cacheFile.empty()) {
        images_detail::writeCacheFile(cacheFile, bytes);
        // Trimming scans the folder, so it runs now and then rather than on every write.
        if (++cacheWrites % kTrimEvery == 1) {
          images_detail::trimCacheFolder(options.diskCacheFolder, options.diskCacheBytes);
        }
      }
      return image;
    };
  }

  ImageLoaderOptions options;
  // Worker side.
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  images_detail::TransferStop stop;
  std::vector<std::thread> threads;
  // Atomic because workers update them while stats() reads them.
  std::atomic<int> decodes{0}, fetches{0}, diskHits{0}, cacheWrites{0};
  // Main-thread side.
  MemoryCache cache;
  // Completers per loop and key, touched only on loop threads, like cache and memoryHits.
  std::unordered_map<PendingKey, std::vector<Completer<Image>>, PendingHash> pending;
  int memoryHits = 0;
};

ImageLoader::ImageLoader(ImageLoaderOptions options)
    : impl_(std::make_shared<Impl>(std::move(options))) {
  impl_->start();
}

ImageLoader::~ImageLoader() {
  impl_->shutdown();
}

std::optional<Image> ImageLoader::cached(const ImageSource& source, DecodeSize size) {
  // Looks up without starting a load; a miss gives nullopt.
  auto image = impl_->cache.get(source.cacheKey(size));
  if (image) ++impl_->memoryHits;
  return image;
}

Future<Image> ImageLoader::load(const ImageSource& source, DecodeSize size) {
  Impl::Work work;
  switch (source.kind) {
    case ImageSource::Kind::asset: {
      // The default bundle is fixed when load() is called, so a later setDefaultBundle does not
      // change this job.
      auto bundle = source.bundle ? source.bundle : AssetBundle::defaultBundle();
      work = [bundle, path = source.location, size] {
        std::vector<uint8_t> bytes = bundle->loadBytes(path);
        return Image::decode(bytes, size);
      };
      break;
    }
    case ImageSource::Kind::file:
      work = [path = source.location, size] { return Image::decodeFile(path, size); };
      break;
    case ImageSource::Kind::memory:
      work = [bytes = source.bytes, size]() -> Image {
        // A memory source without bytes fails from its job as an argument error.
        if (!bytes) throw Error(ErrorKind::argument, "no image bytes given");
        return Image::decode(*bytes, size);
      };
      break;
    case ImageSource::Kind::network:
      // Only non-empty, non-web URLs go to the resolver, and only when one is set; all others take
      // networkWork.
      if (impl_->options.resolveUrl && !source.location.empty() && !isWebUrl(source.location)) {
        return impl_->runResolved(source.cacheKey(size), source.location, size);
      }
      work = impl_->networkWork(source.location, size);
      break;
  }
  return impl_->run(source.cacheKey(size), std::move(work));
}

std::optional<Image> ImageLoader::cachedSvg(const SvgRequest& request) {
  auto image = impl_->cache.get(request.cacheKey());
  if (image) ++impl_->memoryHits;
  return image;
}

Future<Image> ImageLoader::loadSvg(const SvgRequest& request) {
  auto bundle = request.bundle ? request.bundle : AssetBundle::defaultBundle();
  return impl_->run(request.cacheKey(), [bundle, request] {
    // The bundle is fixed when loadSvg is called; the asset is read and rendered on a worker.
    return images_detail::renderSvg(bundle->loadBytes(request.assetPath), request);
  });
}

std::size_t ImageLoader::memoryCacheBytes() const {
  return impl_->cache.bytes();
}
void ImageLoader::clearMemoryCache() {
  // Only the memory cache is cleared; disk cache files and jobs in flight are untouched.
  impl_->cache.clear();
}

ImageLoaderStats ImageLoader::stats() const {
  return {.decodes = impl_->decodes.load(),
          .networkFetches = impl_->fetches.load(),
          .diskCacheHits = impl_->diskHits.load(),
          .memoryCacheHits = impl_->memoryHits};
}

namespace {
std::mutex sharedMutex;
std::shared_ptr<ImageLoader>& sharedSlot() {
  static std::shared_ptr<ImageLoader> slot;
  return slot;
}
}  // namespace

std::shared_ptr<ImageLoader> ImageLoader::shared() {
  std::lock_guard lock(sharedMutex);
  auto& slot = sharedSlot();
  // Built with default options on first use.
  if (!slot) slot = std::make_shared<ImageLoader>();
  return slot;
}

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
  std::shared_ptr<ImageLoader> old;
  {
    std::lock_guard lock(sharedMutex);
    old = std::exchange(sharedSlot(), std::move(loader));
  }
  // `old` is released outside the lock: its destructor joins its workers.
}

std::shared_ptr<ImageLoader> ImageLoaderScope::of(BuildContext& context) {
  if (const auto* scope = context.dependOnInherited<ImageLoaderScope>()) {
    // A scope without a loader falls back to the shared one.
    if (scope->loader) return scope->loader;
  }
  return ImageLoader::shared();
}

}  // namespace toolkit
