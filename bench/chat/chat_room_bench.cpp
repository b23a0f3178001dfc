// The country room's merge of what it shows after an older page of 30 arrived: the live page of
// 50, the messages newer ones pushed out of it, and every older page loaded so far, each message
// once, newest first. The argument is the number of older pages already shown.
//
// Run in Release: chat_room_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "constants/fields.h"
#include "screens/country_chat_screen.h"
#include "tests/support/backend_fixture.h"

namespace {

using app::testing::TestBackend;

std::vector<backend::DocumentSnapshot> messages(TestBackend& backend, int first, int count) {
  std::vector<backend::DocumentSnapshot> out;
  out.reserve(std::size_t(count));
  for (int i = first; i < first + count; ++i) {
    std::string id = "m";
    id += std::to_string(100000 + i);
    backend::Map data{
        {app::fields::kSenderUserId, "u" + std::to_string(i % 17)},
        {app::fields::kSenderName, "Sender"},
        {app::fields::kSenderPhotoLink, ""},
        {app::fields::kMessageText, "a room message of ordinary length"},
        {app::fields::kCreatedAt, backend::Timestamp::fromMillis(1'700'000'000'000 - i)}};
    out.emplace_back(backend.db.doc("CountryChatMessages/TH/messages/" + id), true, std::move(data),
                     false);
  }
  return out;
}

void BM_OlderPageMerge(benchmark::State& state) {
  TestBackend backend;
  const int loaded = int(state.range(0));
  const auto live = messages(backend, 0, 50);
  const auto displaced = messages(backend, 50, 3);
  auto older = messages(backend, 53, 30 * loaded);
  const auto page = messages(backend, 53 + 30 * loaded, 30);
  for (auto _ : state) {
    state.PauseTiming();
    auto pages = older;
    state.ResumeTiming();
    pages.insert(pages.end(), page.begin(), page.end());
    auto shown = app::mergeRoomMessages(live, displaced, pages);
    benchmark::DoNotOptimize(shown.data());
  }
}
BENCHMARK(BM_OlderPageMerge)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
