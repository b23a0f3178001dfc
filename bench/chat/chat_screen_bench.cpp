// The one-to-one chat holding 5,000 messages, on a temporary store through the real clients:
//   open   from the push of the chat to the first frame that shows its messages (the live
//          query's first answer included)
//   wheel  one mouse-wheel notch up the list and the frame it causes
//
// Run in Release: chat_screen_bench --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true ORVELLA_BENCH_SMOKE=1 uses 200 messages.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "models/user.h"
#include "screens/chat_screen.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/chat_message.h"

namespace {

using namespace toolkit;
using app::testing::ScreenHarness;

bool smoke() {
  const char* s = std::getenv("ORVELLA_BENCH_SMOKE");
  return s && *s && *s != '0';
}

int messageCount() {
  return smoke() ? 200 : 5000;
}

// A signed-in user, a partner and the chat between them, with the app showing a blank home.
struct Chat {
  ScreenHarness screen{app::testing::ScreenHarnessOptions{
      .tester = {.surfaceSize = {500, 800}, .failOnUntakenErrors = false}}};
  app::User other;

  Chat() {
    screen.backend().signIn("me");
    screen.backend().addUser("ann");
    other = app::User::fromDocument(*screen.backend().read("Users/ann"));
    const std::int64_t start = backend::Timestamp::now().toMillis() - 10'000'000;
    for (int i = 0; i < messageCount(); ++i) {
      std::string id = "m";
      id += std::to_string(100000 + i);
      screen.backend().write(
          "Messages/me/ann/" + id,
          {{app::fields::kUserId, i % 3 == 0 ? "me" : "ann"},
           {app::fields::kMessageType, "text"},
           {app::fields::kMessageText, "message number " + std::to_string(i)},
           {app::fields::kMessageImgLink, ""},
           {app::fields::kTimestamp, backend::Timestamp::fromMillis(start + i)}});
    }
    screen.showScreen(make<Scaffold>({.body = make<Text>({.data = "home"})}));
  }

  // Pushes the chat; returns the real time until its messages were drawn.
  double open() {
    const auto begin = std::chrono::steady_clock::now();
    (void)app::navigatorKey.currentState()->push(app::ChatScreen::route(other));
    screen.pumpUntilFound(find::byType<app::ChatMessage>());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  void close() {
    app::navigatorKey.currentState()->pop();
    screen.tester().pump(std::chrono::milliseconds(600));
  }
};

void BM_ChatOpen(benchmark::State& state) {
  Chat chat;
  for (auto _ : state) {
    state.SetIterationTime(chat.open());
    state.PauseTiming();
    chat.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChatOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChatWheel(benchmark::State& state) {
  Chat chat;
  chat.open();
  chat.screen.tester().pump(std::chrono::milliseconds(600));
  engine::HeadlessEngine& engine = chat.screen.tester().engine();
  int steps = 0;
  for (auto _ : state) {
    PointerEvent wheel;
    wheel.kind = PointerEventKind::scroll;
    wheel.position = {250, 400};
    wheel.scrollDelta = {0, -53};  // towards older messages
    engine.sendPointer(wheel);
    engine.drawFrame();
    if (++steps == 1500) {
      state.PauseTiming();
      wheel.scrollDelta = {0, 1e9};
      engine.sendPointer(wheel);
      engine.drawFrame();
      steps = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ChatWheel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
