// The visits list (one of the four people lists, which share their paging and grid) over a
// temporary store holding `range(0)` visits of as many users, their photos stored files:
//
//   page frame   (main thread CPU time) as a user reaches the end of the list: scrolled to a
//                pixel short of it and everything there loaded and drawn, then to the end, which
//                asks for the next page; once the page is read (not measured), the frame in
//                which its records join the grid: build, layout and paint, as the user sees
//                it. One iteration per page, to the end of the list; slowest_ms is the slowest
//                page frame.
//                range(1) = 0: the users share 24 photos, decoded once, so every card shows its
//                photo at once.
//                range(1) = 1: the decoded photos are dropped before each page, so the page's
//                cards decode their own (as a list of users with photos of their own does), and
//                the frame after the decodes shows them: photo_frames (pages whose cards asked
//                for photos), photo_mean_ms, photo_slowest_ms.
//   wheel        one wheel notch near the end of a list holding every record, and its frame
//
// Run in Release: people_list_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "screens/people_list.h"
#include "screens/profile_visits_screen.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/images/image_view.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/rendering/box.h"
#include "widgets/loading_card.h"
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

// Runs the loop alone, no frames, until `done`: store and image workers post meanwhile. False
// after `limit` of real time.
bool runLoopUntil(ScreenHarness& harness, const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    harness.tester().loop().runUntilIdle();
    if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Runs the loop until the image loader has decoded something and then nothing more for a
// while: the photos a page asked for are in, ready for the next frame. False when nothing was
// decoded within `firstWithin` (the page's cards lie beyond what the list builds, and ask for no
// photo yet).
bool waitForDecodes(ScreenHarness& harness,
                    std::chrono::milliseconds firstWithin = std::chrono::seconds(2)) {
  ImageLoader& loader = *ImageLoader::shared();
  const int before = loader.stats().decodes;
  if (!runLoopUntil(
          harness, [&] { return loader.stats().decodes > before; }, firstWithin)) {
    return false;
  }
  for (int last = -1; last != loader.stats().decodes;) {
    last = loader.stats().decodes;
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    runLoopUntil(harness, [&] {
      return loader.stats().decodes != last || std::chrono::steady_clock::now() > quiet;
    });
  }
  harness.tester().loop().runUntilIdle();
  return true;
}

double drawTimed(engine::HeadlessEngine& engine) {
  const double start = threadCpuMs();
  engine.drawFrame();
  return threadCpuMs() - start;
}

// Scrolls to `pixels` and draws until every card built there shows its user and the photos
// they asked for are decoded (a first decode is awaited for `decodesWithin`), and nothing is
// left to draw.
bool settleAt(ScreenHarness& harness, double pixels, std::chrono::milliseconds decodesWithin) {
  listState().scrollController()->jumpTo(pixels);
  const bool loaded =
      harness.pumpUntil([] { return find::byType<app::LoadingCard>().count() == 0; });
  waitForDecodes(harness, decodesWithin);
  harness.tester().pump();
  return loaded;
}

void BM_PageFrame(benchmark::State& state) {
  auto harness = seededHarness(static_cast<int>(state.range(0)));
  const bool ownPhotos = state.range(1) != 0;
  harness->pumpUntil([] { return shown() > 0; });
  harness->tester().pump();  // the grid, and the scroll view its controller is attached to
  engine::HeadlessEngine& engine = harness->tester().engine();
  double slowest = 0, photoTotal = 0, photoSlowest = 0;
  int photoFrames = 0;
  for (auto _ : state) {
    app::PeopleListState& list = listState();
    const std::size_t before = shown();
    if (ownPhotos) ImageLoader::shared()->clearMemoryCache();
    const auto& controller = list.scrollController();
    // Shared photos are decoded once, by the first cards showing them; the next pages' own
    // photos take longer to start.
    const auto decodesWithin =
        ownPhotos ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(200);
    if (!settleAt(*harness, controller->position().maxScrollExtent() - 1, decodesWithin)) {
      state.SkipWithError("the cards near the end never loaded");
      break;
    }
    controller->jumpTo(controller->position().maxScrollExtent());
    engine.drawFrame();  // the list at its end, asking for the next page
    if (!runLoopUntil(*harness, [&] { return !list.pageInFlight(0) && shown() > before; })) {
      state.SkipWithError("the next page never came");
      break;
    }
    const double ms = drawTimed(engine);
    state.SetIterationTime(ms / 1e3);
    slowest = std::max(slowest, ms);
    if (ownPhotos) {
      // Once the page's users are read, their cards ask for their photos: the frame in which
      // those, decoded meanwhile, replace their placeholders.
      harness->pumpUntil([] { return find::byType<app::LoadingCard>().count() == 0; });
      if (!waitForDecodes(*harness)) continue;
      const double photoMs = drawTimed(engine);
      photoTotal += photoMs;
      photoSlowest = std::max(photoSlowest, photoMs);
      ++photoFrames;
    }
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["photo_frames"] = photoFrames;
  state.counters["photo_mean_ms"] = photoFrames > 0 ? photoTotal / photoFrames : 0;
  state.counters["photo_slowest_ms"] = photoSlowest;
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
    ->Args({kRecords, 0})
    ->Args({kRecords, 1})
    ->UseManualTime()
    ->Iterations((kRecords + 19) / 20 - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelNearTheEnd)->Arg(kRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
