#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <condition_variable>
#include <mutex>

#include "fetch.h"
#include "images_fixture.h"
#include "memory_cache.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/painting/errors.h"

namespace {

using namespace toolkit;
using namespace images_test;

// ---- Asset bundle ---------------------------------------------------------------------------

TEST(FileAssetBundle, LoadsBytesAndTextAndReportsMissingAssets) {
  TempDir dir;
  dir.write("assets/lang/en.json", "{\"hello\":\"Hello\"}");
  FileAssetBundle bundle(dir.path());
  EXPECT_EQ(bundle.loadString("assets/lang/en.json"), "{\"hello\":\"Hello\"}");
  EXPECT_EQ(bundle.loadBytes("assets/lang/en.json").size(), 17u);
  try {
    bundle.loadBytes("assets/lang/xx.json");
    FAIL() << "a missing asset loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::notFound);
  }
  // A folder is not an asset either.
  EXPECT_THROW(
      {
        try {
          bundle.loadBytes("assets/lang");
        } catch (const Error& e) {
          EXPECT_EQ(e.kind(), ErrorKind::notFound);
          throw;
        }
      },
      Error);
}

TEST(FileAssetBundle, RefusesPathsThatLeaveTheBundle) {
  TempDir outside;
  outside.write("secret.txt", "secret");
  TempDir dir;
  dir.write("assets/a.txt", "a");
  FileAssetBundle bundle(dir.path());
  for (std::string bad : {"", "/etc/passwd", "../secret.txt", "assets/../../secret.txt",
                          "assets//a.txt", "./assets/a.txt", "assets\\a.txt"}) {
    try {
      bundle.loadBytes(bad);
      ADD_FAILURE() << "loaded \"" << bad << "\"";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::argument) << bad;
    }
  }
  // A link inside the bundle that points out of it is not followed.
  std::filesystem::create_symlink(outside.path() / "secret.txt", dir.path() / "assets/link.txt");
  try {
    bundle.loadBytes("assets/link.txt");
    ADD_FAILURE() << "followed a link out of the bundle";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::notFound);
  }
}

// ---- Memory cache ---------------------------------------------------------------------------

Image solid(int w, int h) {
  Bitmap b(w, h);
  b.fill(colors::red);
  return Image::fromBitmap(std::move(b));
}

TEST(MemoryCache, EvictsLeastRecentlyUsedWithinItsByteBudget) {
  // Each 10x10 image costs 400 bytes; the budget holds two.
  images_detail::MemoryCache cache(900);
  cache.put("a", solid(10, 10));
  cache.put("b", solid(10, 10));
  ASSERT_TRUE(cache.get("a"));  // a is now the most recent
  cache.put("c", solid(10, 10));
  EXPECT_TRUE(cache.get("a"));
  EXPECT_FALSE(cache.get("b"));
  EXPECT_TRUE(cache.get("c"));
  EXPECT_EQ(cache.bytes(), 800u);
  // Something larger than the whole budget is not kept and evicts nothing.
  cache.put("huge", solid(100, 100));
  EXPECT_FALSE(cache.get("huge"));
  EXPECT_EQ(cache.size(), 2u);
  // Replacing a key does not count it twice.
  cache.put("a", solid(10, 10));
  EXPECT_EQ(cache.bytes(), 800u);
}

// ---- Loading --------------------------------------------------------------------------------

struct Outcome {
  std::optional<Image> image;
  std::exception_ptr error;
  bool done = false;
};

class LoaderTest : public ::testing::Test {
 protected:
  LoaderTest()
      : scope_(loop_),
        server_({{"/ok.png", {200, twoColourPng(40, 20, colors::red, colors::blue), ""}},
                 {"/big.png", {200, twoColourPng(400, 200, colors::red, colors::blue), ""}},
                 {"/broken.png", {200, "this is not an image", ""}},
                 {"/bomb.png", {200, pngDeclaring(30000, 30000), ""}},
                 {"/oops", {500, "server error", ""}},
                 {"/to-file", {302, "", "Location: file:///etc/passwd\r\n"}},
                 {"/to-ok", {302, "", "Location: /ok.png\r\n"}}}) {}

  std::unique_ptr<ImageLoader> makeLoader(UrlResolver resolver = {}) {
    return std::make_unique<ImageLoader>(ImageLoaderOptions{
        .workers = 2, .diskCacheFolder = cacheDir_.path() / "images", .resolveUrl = resolver});
  }

  Outcome await(Future<Image> f) {
    auto out = std::make_shared<Outcome>();
    f.then([out](Image i) {
       out->image = i;
       out->done = true;
     }).catchError([out](std::exception_ptr e) {
      out->error = e;
      out->done = true;
    });
    runUntil(loop_, [&] { return out->done; });
    return *out;
  }

  EventLoop loop_{std::make_unique<FakeClock>()};
  LoopScope scope_;
  LocalHttpServer server_;
  TempDir cacheDir_;
};

TEST_F(LoaderTest, FetchesAndDecodesANetworkImage) {
  auto loader = makeLoader();
  Outcome o = await(loader->load(ImageSource::network(server_.url("/ok.png"))));
  ASSERT_TRUE(o.image) << describeException(o.error);
  EXPECT_EQ(o.image->width(), 40);
  EXPECT_EQ(o.image->bitmap().colorAt(5, 5), colors::red);
  EXPECT_EQ(o.image->bitmap().colorAt(35, 5), colors::blue);
  // Redirects to web URLs are followed.
  Outcome r = await(loader->load(ImageSource::network(server_.url("/to-ok"))));
  EXPECT_TRUE(r.image) << describeException(r.error);
}

TEST_F(LoaderTest, FailuresCarryTheirKind) {
  auto loader = makeLoader();
  struct Case {
    std::string url;
    ErrorKind kind;
  };
  const std::vector<Case> cases = {
      {server_.url("/missing.png"), ErrorKind::notFound},
      {server_.url("/broken.png"), ErrorKind::format},
      // Refused from its header, before 3.6 GB of pixels are allocated.
      {server_.url("/bomb.png"), ErrorKind::format},
      {server_.url("/oops"), ErrorKind::io},
      // A server cannot send the client to a local file.
      {server_.url("/to-file"), ErrorKind::io},
      // Nothing but web URLs and resolvable local-service URLs is loaded.
      {"file:///etc/passwd", ErrorKind::argument},
      {"orvella-store://abc/o/x", ErrorKind::argument},
      {"", ErrorKind::argument},
      {"http://127.0.0.1:1/nothing-listens", ErrorKind::io},
  };
  for (const auto& c : cases) {
    Outcome o = await(loader->load(ImageSource::network(c.url)));
    EXPECT_FALSE(o.image) << c.url;
    EXPECT_EQ(errorKindOf(o.error), c.kind) << c.url << ": " << describeException(o.error);
  }
  Outcome bomb = await(loader->load(ImageSource::network(server_.url("/bomb.png"))));
  EXPECT_THAT(describeException(bomb.error), ::testing::HasSubstr("30000x30000"));
  // Failures are not cached: the broken image is asked for again.
  await(loader->load(ImageSource::network(server_.url("/broken.png"))));
  EXPECT_EQ(server_.hits("/broken.png"), 2);
}

TEST_F(LoaderTest, DiskCacheServesALaterRunWithoutAFetch) {
  const std::string url = server_.url("/ok.png");
  {
    auto first = makeLoader();
    ASSERT_TRUE(await(first->load(ImageSource::network(url))).image);
  }
  EXPECT_EQ(server_.hits("/ok.png"), 1);
  auto second = makeLoader();  // a new memory cache, the same folder
  Outcome o = await(second->load(ImageSource::network(url)));
  ASSERT_TRUE(o.image);
  EXPECT_EQ(o.image->bitmap().colorAt(35, 5), colors::blue);
  EXPECT_EQ(server_.hits("/ok.png"), 1);
  EXPECT_EQ(second->stats().diskCacheHits, 1);
  // The cache file is named by a hash: nothing of the URL reaches the file system.
  for (const auto& e : std::filesystem::directory_iterator(cacheDir_.path() / "images")) {
    EXPECT_EQ(e.path().filename().string().find("ok"), std::string::npos);
  }
}

TEST_F(LoaderTest, DamagedDiskCacheEntryIsFetchedAgain) {
  const std::string url = server_.url("/ok.png");
  {
    auto first = makeLoader();
    ASSERT_TRUE(await(first->load(ImageSource::network(url))).image);
  }
  for (const auto& e : std::filesystem::directory_iterator(cacheDir_.path() / "images")) {
    std::ofstream(e.path(), std::ios::trunc) << "garbage";
  }
  auto second = makeLoader();
  EXPECT_TRUE(await(second->load(ImageSource::network(url))).image);
  EXPECT_EQ(server_.hits("/ok.png"), 2);
}

TEST_F(LoaderTest, DiskCacheIsTrimmedOldestFirst) {
  const auto folder = cacheDir_.path() / "images";
  std::filesystem::create_directories(folder);
  const auto now = std::filesystem::file_time_type::clock::now();
  for (int i = 0; i < 3; ++i) {
    const auto f = folder / ("old" + std::to_string(i) + ".img");
    std::ofstream(f) << std::string(1000, 'x');
    std::filesystem::last_write_time(f, now - std::chrono::hours(10 - i));
  }
  std::ofstream(folder / "notes.txt") << std::string(5000, 'y');  // not a cache entry
  ImageLoader loader({.workers = 1, .diskCacheFolder = folder, .diskCacheBytes = 1500});
  ASSERT_TRUE(await(loader.load(ImageSource::network(server_.url("/ok.png")))).image);
  EXPECT_FALSE(std::filesystem::exists(folder / "old0.img"));
  EXPECT_FALSE(std::filesystem::exists(folder / "old1.img"));
  EXPECT_TRUE(std::filesystem::exists(folder / "old2.img"));
  EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
  EXPECT_TRUE(
      std::filesystem::exists(images_detail::diskCachePath(folder, server_.url("/ok.png"))));
}

TEST_F(LoaderTest, MemoryCacheAndSharedJobsAvoidRepeatedWork) {
  auto loader = makeLoader();
  const auto src = ImageSource::network(server_.url("/ok.png"));
  Future<Image> a = loader->load(src);
  Future<Image> b = loader->load(src);  // while the first is in flight
  ASSERT_TRUE(await(a).image);
  ASSERT_TRUE(await(b).image);
  EXPECT_EQ(server_.hits("/ok.png"), 1);
  EXPECT_TRUE(loader->cached(src));
  ASSERT_TRUE(await(loader->load(src)).image);
  EXPECT_EQ(loader->stats().decodes, 1);
}

TEST_F(LoaderTest, ClosingDoesNotSitOutASilentServer) {
  // The program closes while a photo's server has taken the request and not answered. The
  // transfer would wait for its 30 s timeout; closing must not wait for it, wherever in the
  // transfer's own wait-and-check cycle (about a second) the close falls.
  SilentServer silent;
  for (const int waitMs : {50, 350, 650}) {
    auto loader = makeLoader();
    Future<Image> pending = loader->load(ImageSource::network(silent.url("/hangs.png")));
    const int before = silent.accepted();
    ASSERT_TRUE(runUntil(loop_, [&] { return silent.accepted() > before; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    const auto start = std::chrono::steady_clock::now();
    loader.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(500))
        << "closing " << waitMs << " ms into the transfer took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  }
}

TEST_F(LoaderTest, DecodeSizeHintKeepsThumbnailsSmall) {
  auto loader = makeLoader();
  const auto src = ImageSource::network(server_.url("/big.png"));
  Outcome small = await(loader->load(src, DecodeSize{.maxWidth = 100}));
  ASSERT_TRUE(small.image);
  EXPECT_EQ(small.image->width(), 100);
  EXPECT_EQ(small.image->height(), 50);
  // The full size is its own cache entry.
  EXPECT_FALSE(loader->cached(src));
  EXPECT_TRUE(loader->cached(src, DecodeSize{.maxWidth = 100}));
}

TEST_F(LoaderTest, LocalServiceUrlsGoOnlyThroughTheResolver) {
  TempDir files;
  files.write("u1.png", twoColourPng(8, 8, colors::green, colors::green));
  const std::string mine = "orvella-store://me/o/u1";
  // The owner answers later, as a backend asked over a channel would.
  int asked = 0;
  auto loader = makeLoader([&](std::string_view url) -> Future<std::filesystem::path> {
    ++asked;
    if (url == "orvella-store://throws/o/u1") throw Error(ErrorKind::argument, "unreadable");
    if (url != mine) {
      return Future<void>::delayed(Duration(0)).then([]() -> std::filesystem::path {
        throw Error(ErrorKind::argument, "not this store's");
      });
    }
    return Future<void>::delayed(Duration(0)).then([&] { return files.path() / "u1.png"; });
  });
  Future<Image> first = loader->load(ImageSource::network(mine));
  Future<Image> shared = loader->load(ImageSource::network(mine));  // while resolving
  Outcome ok = await(first);
  ASSERT_TRUE(ok.image) << describeException(ok.error);
  EXPECT_EQ(ok.image->bitmap().colorAt(1, 1), colors::green);
  EXPECT_TRUE(await(shared).image);
  EXPECT_EQ(asked, 1);
  for (const char* url : {"orvella-store://other/o/u1", "orvella-store://throws/o/u1"}) {
    Outcome refused = await(loader->load(ImageSource::network(url)));
    EXPECT_EQ(errorKindOf(refused.error), ErrorKind::argument) << url;
  }
  // Without a resolver such links are refused outright.
  auto plain = makeLoader();
  EXPECT_EQ(errorKindOf(await(plain->load(ImageSource::network(mine))).error), ErrorKind::argument);
  EXPECT_EQ(server_.totalHits(), 0);
}

TEST_F(LoaderTest, AssetFileAndMemorySources) {
  TempDir dir;
  dir.write("assets/images/a.png", twoColourPng(6, 4, colors::red, colors::red));
  auto bundle = std::make_shared<FileAssetBundle>(dir.path());
  auto loader = makeLoader();
  EXPECT_EQ(await(loader->load(ImageSource::asset("assets/images/a.png", bundle))).image->width(),
            6);
  Outcome missing = await(loader->load(ImageSource::asset("assets/images/none.png", bundle)));
  EXPECT_EQ(errorKindOf(missing.error), ErrorKind::notFound);
  EXPECT_EQ(await(loader->load(ImageSource::file((dir.path() / "assets/images/a.png").string())))
                .image->height(),
            4);
  auto bytes = std::make_shared<const Bytes>(Bytes{1, 2, 3});
  Outcome junk = await(loader->load(ImageSource::memory(bytes, "junk")));
  EXPECT_EQ(errorKindOf(junk.error), ErrorKind::format);
}

// An asset bundle whose reads wait until released: a decode held in flight on a worker.
class HeldBundle final : public AssetBundle {
 public:
  explicit HeldBundle(std::string bytes) : bytes_(std::move(bytes)) {}
  std::vector<uint8_t> loadBytes(std::string_view) const override {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
    return {bytes_.begin(), bytes_.end()};
  }
  void waitStarted() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ > 0; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::string bytes_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int started_ = 0;
  bool released_ = false;
};

TEST_F(LoaderTest, ADecodeOutlivingItsLoopIsDroppedAndALaterLoopStillGetsThePicture) {
  // A window closes while its picture decodes; the shared loader's worker finishes afterwards.
  // The finished decode must not reach the closed window's loop, and a window opened later
  // (perhaps at the same address) asking for that picture must get it.
  auto bundle = std::make_shared<HeldBundle>(twoColourPng(8, 4, colors::red, colors::blue));
  auto loader = makeLoader();
  const auto src = ImageSource::asset("assets/held.png", bundle);
  {
    auto closing = std::make_unique<EventLoop>(std::make_unique<FakeClock>());
    LoopScope inner(*closing);
    (void)loader->load(src);
    bundle->waitStarted();
    closing.reset();
  }
  bundle->release();
  EventLoop later{std::make_unique<FakeClock>()};
  LoopScope inner(later);
  auto out = std::make_shared<Outcome>();
  loader->load(src).then([out](Image i) {
    out->image = i;
    out->done = true;
  });
  ASSERT_TRUE(runUntil(later, [&] { return out->done; }));
  EXPECT_EQ(out->image->width(), 8);
}

TEST_F(LoaderTest, RasterAssetFormatsDecode) {
  // 16 x 8 pictures, left half red, right half blue, in each format the bundle may carry.
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 8);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      guchar* p = px + y * gdk_pixbuf_get_rowstride(pb) + x * 3;
      p[0] = x < 8 ? 255 : 0;
      p[1] = 0;
      p[2] = x < 8 ? 0 : 255;
    }
  }
  TempDir dir;
  std::vector<std::string> names;
  for (const char* type : {"png", "jpeg", "bmp", "tiff", "webp"}) {
    gchar* buf = nullptr;
    gsize len = 0;
    GError* err = nullptr;
    ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pb, &buf, &len, type, &err, nullptr))
        << type << ": " << (err ? err->message : "?");
    dir.write(std::string("assets/images/x.") + type, std::string(buf, len));
    g_free(buf);
    names.push_back(std::string("assets/images/x.") + type);
  }
  g_object_unref(pb);
  // A 2 x 1 GIF with two frames: red|blue, then green; only the first frame is shown.
  // clang-format off
  const unsigned char gif[] = {
      'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0xF1, 0, 0,  // 2 x 1 screen, 4-colour table
      0xFF, 0, 0,  0, 0, 0xFF,  0, 0xFF, 0,  0, 0, 0,         // red, blue, green, black
      0x21, 0xF9, 4, 0, 10, 0, 0, 0,                          // frame delay
      0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0A, 0,   // frame 1: red, blue
      0x21, 0xF9, 4, 0, 10, 0, 0, 0,                          // frame delay
      0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x94, 0x0A, 0,   // frame 2: green, green
      0x3B};
  // clang-format on
  dir.write("assets/images/x.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  auto bundle = std::make_shared<FileAssetBundle>(dir.path());
  auto loader = makeLoader();
  Outcome g = await(loader->load(ImageSource::asset("assets/images/x.gif", bundle)));
  ASSERT_TRUE(g.image) << describeException(g.error);
  EXPECT_EQ(g.image->bitmap().colorAt(0, 0), Color(0xFFFF0000));
  EXPECT_EQ(g.image->bitmap().colorAt(1, 0), Color(0xFF0000FF));
  for (const auto& name : names) {
    Outcome o = await(loader->load(ImageSource::asset(name, bundle)));
    ASSERT_TRUE(o.image) << name << ": " << describeException(o.error);
    EXPECT_TRUE(colorsNear(o.image->bitmap().colorAt(2, 4), Color(0xFFFF0000), 24)) << name;
    EXPECT_TRUE(colorsNear(o.image->bitmap().colorAt(13, 4), Color(0xFF0000FF), 24)) << name;
  }
}

}  // namespace
