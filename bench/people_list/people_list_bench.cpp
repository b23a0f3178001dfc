// The visits list (one of the four people lists, which share their paging and grid) over a
// temporary store holding `range(0)` visits of as many users, their photos stored files:
//
//   page frame   scrolled to the end, the next page of 20 read and in place (not measured),
//                then the frame of the grid with that page: build, layout and paint. One
//                iteration per page, to the end of the list; slowest_ms is the slowest frame.
//   wheel        one wheel notch near the end of a list holding every record, and its frame
//
// Run in Release: people_list_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "screens/people_list.h"
#include "screens/profile_visits_screen.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/rendering/box.h"
#include "widgets/profile_card.h"

namespace {

using app::testing::ScreenHarness;
using namespace toolkit;

using bench_support::numberedId;
using bench_support::smokeRun;

// Five digits from 10000 on, so that ids sort as their numbers.
constexpr int kFirstNumber = 10000;

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// `records` visits of "me", newest first, each by its own user; the users share 24 photos.
std::unique_ptr<ScreenHarness> seededHarness(int records) {
  auto harness = std::make_unique<ScreenHarness>(app::testing::ScreenHarnessOptions{
      .tester = {.surfaceSize = {500, 900}, .devicePixelRatio = 1.5}});
  harness->backend().signIn("me");
  std::vector<std::string> photos;
  for (int i = 0; i < 24; ++i) {
    photos.push_back(
        bench_support::uploadedAvatar(*harness, numberedId("photo", kFirstNumber + i)));
  }
  for (int i = 0; i < records; ++i) {
    const std::string user = numberedId("user", kFirstNumber + i);
    harness->backend().addUser(
        user, {{app::fields::kUserFullname, "Person " + std::to_string(i)},
               {app::fields::kUserPhotoLink, photos[static_cast<std::size_t>(i) % photos.size()]},
               {app::fields::kUserLocality, "Bangkok"},
               {app::fields::kUserCountry, "Thailand"}});
    harness->backend().write(
        std::string(app::collections::kVisits) + "/" + numberedId("v", kFirstNumber + i),
        {{app::fields::kVisitedUserId, "me"},
         {app::fields::kVisitedByUserId, user},
         {app::fields::kTimestamp, backend::Timestamp{1700000000 - i, 0}}});
  }
  harness->showScreen(make<app::ProfileVisitsScreen>({}));
  return harness;
}

app::PeopleListState& listState() {
  return Finder::where("a people list",
                       [](const Element& e) {
                         return dynamic_cast<app::PeopleListState*>(e.state()) != nullptr;
                       })
      .state<app::PeopleListState>();
}

std::size_t shown() {
  const auto& records = listState().records(0);
  return records ? records->size() : 0;
}

// Scrolls to the end (from the top, so that the position changes) and waits until the next
// page is in the grid and drawn, or the list learnt that there is none; false when neither
// happened in time.
bool nextPage(ScreenHarness& harness) {
  app::PeopleListState& list = listState();
  const std::size_t before = shown();
  harness.tester().pump();
  const auto& controller = list.scrollController();
  controller->jumpTo(0);
  controller->jumpTo(controller->position().maxScrollExtent());
  const bool moved = harness.pumpUntil(
      [&] { return !list.pageInFlight(0) && (shown() > before || !list.hasMore(0)); });
  harness.tester().pump();
  return moved;
}

void BM_PageFrame(benchmark::State& state) {
  auto harness = seededHarness(static_cast<int>(state.range(0)));
  harness->pumpUntil([] { return shown() > 0; });
  engine::HeadlessEngine& engine = harness->tester().engine();
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!nextPage(*harness)) {
      state.SkipWithError("the next page never came");
      break;
    }
    state.ResumeTiming();
    const double start = threadCpuMs();
    listState().setState();
    engine.drawFrame();
    slowest = std::max(slowest, threadCpuMs() - start);
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["cards"] = find::byType<app::ProfileCard>().count();
}

void BM_WheelNearTheEnd(benchmark::State& state) {
  auto harness = seededHarness(static_cast<int>(state.range(0)));
  harness->pumpUntil([] { return shown() > 0; });
  while (listState().hasMore(0)) {
    if (!nextPage(*harness)) {
      state.SkipWithError("the next page never came");
      return;
    }
  }
  engine::HeadlessEngine& engine = harness->tester().engine();
  double direction = -1;
  int notches = 0;
  for (auto _ : state) {
    // Up from the end and back down, over cards already loaded.
    if (++notches % 6 == 0) direction = -direction;
    engine.sendPointer({.kind = PointerEventKind::scroll,
                        .position = {250, 450},
                        .scrollDelta = {0, 100 * direction}});
    engine.drawFrame();
  }
  state.counters["records"] = static_cast<double>(shown());
}

const int kRecords = smokeRun() ? 45 : 1000;

// Every page after the first once, to the end of the list.
BENCHMARK(BM_PageFrame)
    ->Arg(kRecords)
    ->Iterations((kRecords + 19) / 20 - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelNearTheEnd)->Arg(kRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
