// Frame time of the card grid: 60 cards in 3 columns at 1280x720, pixel ratio 1 and 1.5.
//
//   cold     the first frame: inflate every element, create render objects, lay out, paint
//   rebuild  a new widget tree with changed second lines: rebuild, re-layout text, paint
//   repaint  nothing changed but the root must repaint: paint only
//
// Run in Release: frame_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "card_grid.h"
#include "engine/headless/headless_engine.h"
#include "toolkit/widgets/rendering/box.h"

namespace {

constexpr toolkit::Size kWindow{1280, 720};

std::unique_ptr<engine::HeadlessEngine> makeEngine(double dpr) {
  engine::HeadlessEngineOptions o;
  o.surfaceSize = kWindow;
  o.devicePixelRatio = dpr;
  o.appDataPrefix = "orvella-bench";
  return std::make_unique<engine::HeadlessEngine>(o);
}

double ratio(const benchmark::State& state) {
  return double(state.range(0)) / 100.0;
}

// With ORVELLA_FRAME_BENCH_PNG=<path prefix>, the frame measured is also written as
// <prefix>-<dpr%>.png, so that one can look at what was timed.
void maybeWritePng(const engine::HeadlessEngine& e, const benchmark::State& state) {
  const char* prefix = std::getenv("ORVELLA_FRAME_BENCH_PNG");
  if (!prefix || !*prefix) return;
  e.writePng(std::string(prefix) + "-" + std::to_string(state.range(0)) + ".png");
}

void BM_FrameCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto e = makeEngine(ratio(state));
    state.ResumeTiming();
    e->setRootWidget(bench::buildCardGrid(kWindow.width, 0));
    e->drawFrame();
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}

void BM_FrameRebuild(benchmark::State& state) {
  auto e = makeEngine(ratio(state));
  e->setRootWidget(bench::buildCardGrid(kWindow.width, 0));
  e->drawFrame();
  int generation = 0;
  for (auto _ : state) {
    e->setRootWidget(bench::buildCardGrid(kWindow.width, ++generation));
    e->drawFrame();
  }
  benchmark::DoNotOptimize(e->surface().data());
}

void BM_FrameRepaint(benchmark::State& state) {
  auto e = makeEngine(ratio(state));
  e->setRootWidget(bench::buildCardGrid(kWindow.width, 0));
  e->drawFrame();
  maybeWritePng(*e, state);
  for (auto _ : state) {
    e->rootRenderBox()->markNeedsPaint();
    e->drawFrame();
  }
  benchmark::DoNotOptimize(e->surface().data());
}

}  // namespace

BENCHMARK(BM_FrameCold)->ArgName("dpr%")->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRebuild)->ArgName("dpr%")->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRepaint)->ArgName("dpr%")->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
