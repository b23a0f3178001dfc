// Frame time while scrolling by mouse-wheel steps at 1280x720, pixel ratio 1:
//   list  10,000 two-line rows
//   grid  1,000 cards in 3 columns at aspect 0.6
// Every iteration is one wheel notch (53 px) and the frame it causes: layout (new rows are
// built, rows that left are dropped) and paint. At the far end the view jumps back to the top
// outside the timing. The per-frame median is reported as the counter median_ms.
//
// Run in Release: scroll_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// With ORVELLA_SCROLL_BENCH_PNG=<path prefix> the last frame of each benchmark is written as
// <prefix>-list.png / <prefix>-grid.png.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "scroll_content.h"
#include "toolkit/testing/headless/headless_engine.h"

namespace {

constexpr toolkit::Size kWindow{1280, 720};
constexpr double kNotch = 53;  // what the Win32 engine sends per wheel notch

bool smoke() {
  const char* s = std::getenv("ORVELLA_BENCH_SMOKE");
  return s && *s && *s != '0';
}

void wheel(engine::HeadlessEngine& e, double dy) {
  toolkit::PointerEvent ev;
  ev.kind = toolkit::PointerEventKind::scroll;
  ev.position = {kWindow.width / 2, kWindow.height / 2};
  ev.scrollDelta = {0, dy};
  e.sendPointer(ev);
}

void runScroll(benchmark::State& state, toolkit::WidgetPtr content, const char* name) {
  engine::HeadlessEngineOptions o;
  o.surfaceSize = kWindow;
  o.appDataPrefix = "orvella-bench";
  engine::HeadlessEngine e(o);
  e.setRootWidget(std::move(content));
  e.drawFrame();
  std::vector<double> frames;
  int stepsDown = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    wheel(e, kNotch);
    e.drawFrame();
    frames.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    // About 2,000 notches reach the end of either content; go back to the top well before.
    if (++stepsDown == 1500) {
      state.PauseTiming();
      wheel(e, -1e9);
      e.drawFrame();
      stepsDown = 0;
      state.ResumeTiming();
    }
  }
  if (!frames.empty()) {
    std::nth_element(frames.begin(), frames.begin() + long(frames.size() / 2), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
  }
  if (const char* prefix = std::getenv("ORVELLA_SCROLL_BENCH_PNG"); prefix && *prefix) {
    e.writePng(std::string(prefix) + "-" + name + ".png");
  }
}

void BM_ScrollList(benchmark::State& state) {
  runScroll(state, bench::buildRowList(smoke() ? 100 : 10000), "list");
}

void BM_ScrollGrid(benchmark::State& state) {
  runScroll(state, bench::buildCardGrid(smoke() ? 30 : 1000), "grid");
}

}  // namespace

BENCHMARK(BM_ScrollList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollGrid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
