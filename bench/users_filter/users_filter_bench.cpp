// UsersApi::filter followed by sortByDistance over one large page of candidates, as the
// discover tab runs them after each page read. The block step reads the store for real.

#include <benchmark/benchmark.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "api/users_api.h"
#include "bench_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "tests/support/backend_fixture.h"
#include "toolkit/async/coroutine.h"

namespace {

using app::testing::TestBackend;

using bench_support::numberedId;
using bench_support::smokeRun;

// Awaits the only handle of `future`, so that it hands its value over instead of copying it.
// A coroutine function rather than a lambda: its parameters live in the frame, captures would not.
template <class T>
toolkit::Task collect(toolkit::Future<T> future, std::optional<T>* value, std::exception_ptr* error,
                      toolkit::EventLoop* loop) {
  try {
    value->emplace(co_await std::move(future));
  } catch (...) {
    *error = std::current_exception();
  }
  loop->quit();
}

// Runs the loop until the future completes, woken by the store's replies (the tests' polling
// pump would add its sleeps to the measurement).
template <class T>
T runUntilDone(toolkit::EventLoop& loop, toolkit::Future<T> future) {
  std::optional<T> value;
  std::exception_ptr error;
  collect(std::move(future), &value, &error, &loop);
  while (!value && !error)
    loop.run();
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

// Candidates spread over a few hundred kilometres around Bangkok, varied ages, a few blocked
// and disliked; documents shaped as the store returns them.
std::vector<backend::DocumentSnapshot> makeCandidates(TestBackend& backend, int count) {
  std::vector<backend::DocumentSnapshot> candidates;
  candidates.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string id = numberedId("cand", i);
    const app::GeoFirePoint point(13.0 + (i % 97) * 0.02, 100.0 + (i % 89) * 0.02);
    backend::Map doc =
        TestBackend::userDocument(id, {{app::fields::kUserGeoPoint, point.data()},
                                       {app::fields::kUserBirthYear, 1960 + (i % 50)},
                                       {app::fields::kUserBirthMonth, 1 + (i % 12)},
                                       {app::fields::kUserBirthDay, 1 + (i % 28)}});
    candidates.emplace_back(backend.db.collection(app::collections::kUsers).doc(id), true,
                            std::move(doc), false);
  }
  return candidates;
}

// A signed-in user in Bangkok who blocked 20 of the candidates and disliked 20 others.
struct FilterFixture {
  TestBackend backend;
  std::vector<backend::DocumentSnapshot> dislikes;

  FilterFixture() {
    backend.signIn("me", {{app::fields::kUserGeoPoint, app::GeoFirePoint(13.7563, 100.5018).data()},
                          {app::fields::kUserSettings,
                           backend::Map{{app::fields::kUserMinAge, 18},
                                        {app::fields::kUserMaxAge, 60},
                                        {app::fields::kUserShowMe, "everyone"},
                                        {app::fields::kUserMaxDistance, 150.0},
                                        {app::fields::kUserAlwaysAskPin, false}}}});
    for (int i = 0; i < 20; ++i) {
      backend.write(numberedId("BlockedUsers/b", i),
                    {{app::fields::kBlockedUserId, numberedId("cand", i * 7)},
                     {app::fields::kBlockedByUserId, "me"},
                     {app::fields::kTimestamp, backend::Timestamp{1700000000 + i, 0}}});
    }
    for (int i = 0; i < 20; ++i) {
      const std::string id = numberedId("d", i);
      dislikes.emplace_back(backend.db.collection(app::collections::kDislikes).doc(id), true,
                            backend::Map{{app::fields::kDislikedUserId, numberedId("cand", i * 11)},
                                         {app::fields::kDislikedByUserId, "me"}},
                            false);
    }
  }
};

// Filter then sort, as the first load runs them. With `freeResult` the shown list is also
// destroyed inside the measurement (what a refresh pays when it drops the list); without it
// only the two calls are measured, the copy in and the destruction out being the caller's.
void filterAndSort(benchmark::State& state, bool freeResult) {
  const int count = static_cast<int>(state.range(0));
  FilterFixture fixture;
  const std::vector<backend::DocumentSnapshot> candidates = makeCandidates(fixture.backend, count);
  app::UsersApi api(fixture.backend.db, app::UserModel::instance());

  std::size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<backend::DocumentSnapshot> page = candidates;
    state.ResumeTiming();
    std::vector<backend::DocumentSnapshot> shown =
        runUntilDone(fixture.backend.loop(), api.filter(fixture.dislikes, std::move(page)));
    api.sortByDistance(shown);
    kept = shown.size();
    benchmark::DoNotOptimize(shown.data());
    if (!freeResult) {
      state.PauseTiming();
      shown = {};
      state.ResumeTiming();
    }
  }
  state.counters["kept"] = static_cast<double>(kept);
}

void BM_FilterAndSort(benchmark::State& state) {
  filterAndSort(state, true);
}
void BM_FilterAndSortResultKept(benchmark::State& state) {
  filterAndSort(state, false);
}

BENCHMARK(BM_FilterAndSort)
    ->Arg(smokeRun() ? 50 : 5000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_FilterAndSortResultKept)
    ->Arg(smokeRun() ? 50 : 5000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Destroying the copy of a page, nothing else: the share of the figures above that is the
// document value type's to give (every candidate is freed once, by the filter or with the
// shown list).
void BM_FreePage(benchmark::State& state) {
  TestBackend backend;
  const std::vector<backend::DocumentSnapshot> candidates =
      makeCandidates(backend, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<backend::DocumentSnapshot> page = candidates;
    state.ResumeTiming();
    page = {};
    benchmark::DoNotOptimize(page.data());
  }
}

BENCHMARK(BM_FreePage)
    ->Arg(smokeRun() ? 50 : 5000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A further page as the tab adds it: 200 candidates filtered, appended to the shown list of a
// first load of `range(0)`, and the whole list sorted again.
void BM_NextPageFilterAndSort(benchmark::State& state) {
  FilterFixture fixture;
  app::UsersApi api(fixture.backend.db, app::UserModel::instance());
  const std::vector<backend::DocumentSnapshot> shownBefore =
      runUntilDone(fixture.backend.loop(),
                   api.filter(fixture.dislikes,
                              makeCandidates(fixture.backend, static_cast<int>(state.range(0)))));
  std::vector<backend::DocumentSnapshot> nextPage = makeCandidates(fixture.backend, 5200);
  nextPage.erase(nextPage.begin(), nextPage.begin() + 5000);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<backend::DocumentSnapshot> shown = shownBefore;
    std::vector<backend::DocumentSnapshot> page = nextPage;
    state.ResumeTiming();
    const std::vector<backend::DocumentSnapshot> more =
        runUntilDone(fixture.backend.loop(), api.filter(fixture.dislikes, std::move(page)));
    shown.insert(shown.end(), more.begin(), more.end());
    api.sortByDistance(shown);
    benchmark::DoNotOptimize(shown.data());
    state.PauseTiming();
    shown = {};
    state.ResumeTiming();
  }
}

BENCHMARK(BM_NextPageFilterAndSort)
    ->Arg(smokeRun() ? 50 : 5000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The sort of a list the filter has just put nearest first: what the second call costs when
// it follows the first.
void BM_SortFilteredList(benchmark::State& state) {
  FilterFixture fixture;
  app::UsersApi api(fixture.backend.db, app::UserModel::instance());
  const std::vector<backend::DocumentSnapshot> filtered =
      runUntilDone(fixture.backend.loop(),
                   api.filter(fixture.dislikes,
                              makeCandidates(fixture.backend, static_cast<int>(state.range(0)))));
  std::vector<backend::DocumentSnapshot> shown = filtered;
  for (auto _ : state) {
    api.sortByDistance(shown);
    benchmark::DoNotOptimize(shown.data());
  }
  state.counters["kept"] = static_cast<double>(shown.size());
}

BENCHMARK(BM_SortFilteredList)->Arg(smokeRun() ? 50 : 5000)->Unit(benchmark::kMillisecond);

// The sort alone (no store, no future): the share of the work that is the client's own.
void BM_SortByDistance(benchmark::State& state) {
  TestBackend backend;
  backend.signIn("me", {{app::fields::kUserGeoPoint, app::GeoFirePoint(13.7563, 100.5018).data()}});
  const std::vector<backend::DocumentSnapshot> candidates =
      makeCandidates(backend, static_cast<int>(state.range(0)));
  app::UsersApi api(backend.db, app::UserModel::instance());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<backend::DocumentSnapshot> shown = candidates;
    state.ResumeTiming();
    api.sortByDistance(shown);
    benchmark::DoNotOptimize(shown.data());
    state.PauseTiming();
    shown.clear();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_SortByDistance)->Arg(smokeRun() ? 50 : 5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
