// Frames drawn while 200 distinct 1024x1024 JPEGs load into 150x250 cells (cover fit, decoded
// at the cell's height) in a 1280x720 window, on the real clock. Each frame runs the loop's
// ready work (the results the workers posted) and then builds, lays out and paints, at a
// 60 Hz pace. Reported: frames, slow_frames (over 16 ms; the goal is none), max_frame_ms and
// load_ms (from the first frame until every cell shows its photo).
//
// ORVELLA_BENCH_SMOKE=1 loads 8 photos instead of 200.
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/images/images.h"
#include "toolkit/testing/headless/headless_engine.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/stack.h"

namespace {

using namespace toolkit;
using Clock = std::chrono::steady_clock;

bool smoke() {
  return std::getenv("ORVELLA_BENCH_SMOKE") != nullptr;
}
int photoCount() {
  return smoke() ? 8 : 200;
}

// Photos that differ in every file (so no cache can share them), made once per run.
class PhotoSet {
 public:
  explicit PhotoSet(int count) {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "orvella-bench-jpeg-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    constexpr int kSide = 1024;
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kSide, kSide);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    const int stride = gdk_pixbuf_get_rowstride(pb);
    for (int i = 0; i < count; ++i) {
      for (int y = 0; y < kSide; ++y) {
        guchar* row = px + size_t(y) * stride;
        for (int x = 0; x < kSide; ++x) {
          row[x * 3 + 0] = guchar((x + i * 37) & 0xFF);
          row[x * 3 + 1] = guchar((y + i * 11) & 0xFF);
          row[x * 3 + 2] = guchar(((x ^ y) + i * 5) & 0xFF);
        }
      }
      const std::string file = (dir_ / ("photo" + std::to_string(i) + ".jpg")).string();
      if (!gdk_pixbuf_save(pb, file.c_str(), "jpeg", nullptr, "quality", "85", nullptr)) {
        throw std::runtime_error("cannot write " + file);
      }
      files_.push_back(file);
    }
    g_object_unref(pb);
  }
  ~PhotoSet() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::vector<std::string>& files() const { return files_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> files_;
};

const PhotoSet& photos() {
  static PhotoSet set(photoCount());
  return set;
}

WidgetPtr grid(const std::shared_ptr<ImageLoader>& loader, const std::vector<std::string>& files) {
  WidgetList cells;
  for (const auto& f : files) {
    cells.push_back(make<ImageView>({.source = ImageSource::file(f),
                                     .width = 150,
                                     .height = 250,
                                     .fit = BoxFit::cover,
                                     .cacheHeight = 250}));
  }
  return make<ImageLoaderScope>(
      {.loader = loader, .child = make<Wrap>({.spacing = 4, .runSpacing = 4, .children = cells})});
}

void BM_PhotosArriving(benchmark::State& state) {
  const auto& files = photos().files();
  int frames = 0, slow = 0;
  double maxMs = 0, loadMs = 0;
  for (auto _ : state) {
    engine::HeadlessEngineOptions o;
    o.surfaceSize = {1280, 720};
    o.fakeClock = false;
    o.appDataPrefix = "orvella-bench-images";
    engine::HeadlessEngine e(o);
    auto loader = std::make_shared<ImageLoader>(ImageLoaderOptions{.workers = 4});
    e.setRootWidget(grid(loader, files));
    const auto start = Clock::now();
    auto next = start;
    int settledFrames = 0;
    // Until every photo was decoded and its result has been on screen for two frames.
    while (settledFrames < 2) {
      const auto t0 = Clock::now();
      e.loop().runUntilIdle();
      e.drawFrame();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      ++frames;
      if (ms > 16.0) ++slow;
      maxMs = std::max(maxMs, ms);
      if (loader->stats().decodes >= int(files.size())) ++settledFrames;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    loadMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    e.setRootWidget(SizedBox::shrink());
    e.drawFrame();
  }
  const double runs = double(state.iterations());
  state.counters["frames"] = frames / runs;
  state.counters["slow_frames"] = slow / runs;
  state.counters["max_frame_ms"] = maxMs;
  state.counters["load_ms"] = loadMs / runs;
}

BENCHMARK(BM_PhotosArriving)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
