// Frame time of the card grid: 60 cards in 3 columns at 1280x720 (pixel ratio 1, 1.5 and 2)
// and at 1920x1080 (ratio 1).
//
//   cold     the first frame: inflate every element, create render objects, lay out, paint
//   rebuild  a new widget tree with changed second lines: rebuild, re-layout text, paint
//   repaint  nothing changed but the root must repaint: paint only
//   one card one card's picture must repaint (a hover, a changed badge): paint only
//   scroll   the grid in a scroll view moved by a wheel step (40 px down, then back up)
//
// With partial frames (on unless ORVELLA_WHOLE_FRAMES=1) "one card" repaints only that card's
// area; run once with ORVELLA_WHOLE_FRAMES=1 to compare with whole frames.
//
// Run in Release: frame_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "card_grid.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/testing/headless/headless_engine.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/rendering/proxy_box.h"

namespace {

// Arg 1: the window's logical width; 1280 is 1280x720, 1920 is 1920x1080.
toolkit::Size window(const benchmark::State& state) {
  const double width = double(state.range(1));
  return {width, width * 9 / 16};
}

std::unique_ptr<engine::HeadlessEngine> makeEngine(const benchmark::State& state) {
  const double dpr = double(state.range(0)) / 100.0;
  engine::HeadlessEngineOptions o;
  o.surfaceSize = window(state);
  o.devicePixelRatio = dpr;
  o.appDataPrefix = "orvella-bench";
  return std::make_unique<engine::HeadlessEngine>(o);
}

// With ORVELLA_FRAME_BENCH_PNG=<path prefix>, the frame measured is also written as
// <prefix>-<dpr%>.png, so that one can look at what was timed.
void maybeWritePng(const engine::HeadlessEngine& e, const benchmark::State& state) {
  const char* prefix = std::getenv("ORVELLA_FRAME_BENCH_PNG");
  if (!prefix || !*prefix) return;
  e.writePng(std::string(prefix) + "-" + std::to_string(state.range(0)) + "-" +
             std::to_string(state.range(1)) + ".png");
}

void BM_FrameCold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto e = makeEngine(state);
    state.ResumeTiming();
    e->setRootWidget(bench::buildCardGrid(window(state).width, 0));
    e->drawFrame();
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}

void BM_FrameRebuild(benchmark::State& state) {
  auto e = makeEngine(state);
  e->setRootWidget(bench::buildCardGrid(window(state).width, 0));
  e->drawFrame();
  int generation = 0;
  for (auto _ : state) {
    e->setRootWidget(bench::buildCardGrid(window(state).width, ++generation));
    e->drawFrame();
  }
  benchmark::DoNotOptimize(e->surface().data());
}

void BM_FrameRepaint(benchmark::State& state) {
  auto e = makeEngine(state);
  e->setRootWidget(bench::buildCardGrid(window(state).width, 0));
  e->drawFrame();
  maybeWritePng(*e, state);
  for (auto _ : state) {
    e->rootRenderBox()->markNeedsPaint();
    e->drawFrame();
  }
  benchmark::DoNotOptimize(e->surface().data());
}

// The n-th coloured box in paint order (the cards' image placeholders come after the screen's
// background).
toolkit::RenderObject* nthColoredBox(toolkit::RenderObject& root, int& n) {
  if (dynamic_cast<toolkit::RenderColoredBox*>(&root) && n-- == 0) return &root;
  toolkit::RenderObject* found = nullptr;
  root.visitChildren([&](toolkit::RenderObject& c) {
    if (!found) found = nthColoredBox(c, n);
  });
  return found;
}

void BM_FrameOneCard(benchmark::State& state) {
  auto e = makeEngine(state);
  e->setRootWidget(bench::buildCardGrid(window(state).width, 0));
  e->drawFrame();
  int n = 5;  // a card of the second row
  toolkit::RenderObject* box = nthColoredBox(*e->rootRenderBox(), n);
  if (!box) {
    state.SkipWithError("no card placeholder found");
    return;
  }
  for (auto _ : state) {
    box->markNeedsPaint();
    e->drawFrame();
  }
  benchmark::DoNotOptimize(e->surface().data());
}

void BM_FrameScroll(benchmark::State& state) {
  auto e = makeEngine(state);
  auto controller = std::make_shared<toolkit::ScrollController>();
  e->setRootWidget(bench::buildScrollingCardGrid(window(state).width, controller));
  e->drawFrame();
  constexpr double kWheelStep = 40;
  double offset = 0;
  for (auto _ : state) {
    offset = offset > 0 ? 0 : kWheelStep;
    controller->jumpTo(offset);
    e->drawFrame();
  }
  benchmark::DoNotOptimize(e->surface().data());
}

void frameArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"dpr%", "width"});
  b->Args({100, 1280})->Args({150, 1280})->Args({200, 1280})->Args({100, 1920});
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_FrameCold)->Apply(frameArgs);
BENCHMARK(BM_FrameRebuild)->Apply(frameArgs);
BENCHMARK(BM_FrameRepaint)->Apply(frameArgs);
BENCHMARK(BM_FrameOneCard)->Apply(frameArgs);
BENCHMARK(BM_FrameScroll)->Apply(frameArgs);

BENCHMARK_MAIN();
