// The discover tab in the app's real root over a temporary store seeded with users whose photos
// are stored files:
//
//   first load   a new tab: dislikes, distance cap, both first pages, filter, sort, count and the
//                reads of the cells on screen, until the cards show
//   repaint      a frame of the grid of ProfileCards at pixel ratio 1.5 (paint only)
//   rebuild      the same frame rebuilt from the tab's state (build, layout, paint)
//   wheel        one wheel notch over the grid and the frame it causes
//
// Run in Release: discover_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "tabs/discover_tab.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/rendering/box.h"
#include "widgets/profile_card.h"

namespace {

using app::testing::ScreenHarness;
using namespace toolkit;

using bench_support::numberedId;
using bench_support::smokeRun;

// A window of the content column's width and a phone's height, at pixel ratio 1.5.
std::unique_ptr<ScreenHarness> seededHarness(int users) {
  auto harness = std::make_unique<ScreenHarness>(app::testing::ScreenHarnessOptions{
      .tester = {.surfaceSize = {500, 900}, .devicePixelRatio = 1.5}});
  int clock = 0;
  app::UserModel::instance().setWallClock([&clock] {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(1700000000000 + ++clock));
  });
  harness->backend().signIn(
      "me", {{app::fields::kUserGeoPoint, app::GeoFirePoint(13.7563, 100.5018).data()}});
  for (int i = 0; i < users; ++i) {
    const std::string id = numberedId("user", 1000 + i);  // four digits: ids sort as numbers
    const std::string link = bench_support::uploadedAvatar(*harness, id);
    harness->backend().addUser(
        id, {{app::fields::kUserFullname, "Person " + std::to_string(i)},
             {app::fields::kUserPhotoLink, link},
             {app::fields::kUserLocality, "Bangkok"},
             {app::fields::kUserCountry, "Thailand"},
             {app::fields::kUserGeoPoint,
              app::GeoFirePoint(13.7 + (i % 9) * 0.01, 100.5 + (i % 7) * 0.01).data()}});
  }
  return harness;
}

int cardsShown() {
  return find::byType<app::ProfileCard>().count();
}

// Shows a new tab and waits until its cards (and their photos) are on screen.
void showTab(ScreenHarness& harness, int generation) {
  harness.showScreen(make<app::DiscoverTab>({.key = valueKey(generation)}));
  harness.pumpUntil([] { return cardsShown() >= 9; });
}

void BM_DiscoverFirstLoad(benchmark::State& state) {
  auto harness = seededHarness(static_cast<int>(state.range(0)));
  int generation = 0;
  for (auto _ : state)
    showTab(*harness, ++generation);
  state.counters["cards"] = cardsShown();
}

void settleImages(ScreenHarness& harness) {
  for (int i = 0; i < 20; ++i) {
    harness.settle();
    harness.tester().pump(std::chrono::milliseconds(50));
  }
}

void BM_GridRepaintFrame(benchmark::State& state) {
  auto harness = seededHarness(static_cast<int>(state.range(0)));
  showTab(*harness, 1);
  settleImages(*harness);
  engine::HeadlessEngine& engine = harness->tester().engine();
  for (auto _ : state) {
    engine.rootRenderBox()->markNeedsPaint();
    engine.drawFrame();
  }
  state.counters["cards"] = cardsShown();
}

void BM_GridRebuildFrame(benchmark::State& state) {
  auto harness = seededHarness(static_cast<int>(state.range(0)));
  showTab(*harness, 1);
  settleImages(*harness);
  engine::HeadlessEngine& engine = harness->tester().engine();
  app::DiscoverTabState& tab = find::byType<app::DiscoverTab>().state<app::DiscoverTabState>();
  for (auto _ : state) {
    tab.setState();
    engine.drawFrame();
  }
  state.counters["cards"] = cardsShown();
}

void BM_WheelScrollFrame(benchmark::State& state) {
  auto harness = seededHarness(static_cast<int>(state.range(0)));
  showTab(*harness, 1);
  settleImages(*harness);
  engine::HeadlessEngine& engine = harness->tester().engine();
  double direction = 1;
  int notches = 0;
  for (auto _ : state) {
    // Down the grid and back up, so that the frames stay over cards already loaded.
    if (++notches % 6 == 0) direction = -direction;
    engine.sendPointer({.kind = PointerEventKind::scroll,
                        .position = {250, 450},
                        .scrollDelta = {0, 100 * direction}});
    engine.drawFrame();
  }
  state.counters["cards"] = cardsShown();
}

const int kUsers = smokeRun() ? 12 : 60;

BENCHMARK(BM_DiscoverFirstLoad)->Arg(kUsers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridRepaintFrame)->Arg(kUsers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRebuildFrame)->Arg(kUsers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelScrollFrame)->Arg(kUsers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
