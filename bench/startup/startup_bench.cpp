// Time from starting the program to the engine's first-frame report (the moment the window is
// shown), measured on the real program under Wine and Xvfb with the engine's test app.
//   cold: the Wine session's server is stopped before each start, as after a reboot or the
//         first start of the day;
//   warm: the server of the previous start is still up, as when the program is restarted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool waitForFirstFrame(const fs::path& trace, Clock::time_point until) {
  while (Clock::now() < until) {
    if (host_testing::readFile(trace).find("first frame callback") != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  host_testing::WineSession wine;
  fs::path program = wine.layOutProgram();
  fs::path trace = wine.dir() / "engine.trace";
  // One start outside the measurement, so that "warm" begins with a running server.
  {
    auto host = wine.start({(program / "orvellachat.exe").string()}, program,
                           {{"ORVELLA_ENGINE_TRACE", trace.string()}}, wine.dir() / "host.out");
    waitForFirstFrame(trace, Clock::now() + std::chrono::seconds(120));
  }
  for (auto _ : state) {
    if (cold) wine.stopServer();
    fs::remove(trace);
    auto started = Clock::now();
    auto host = wine.start({(program / "orvellachat.exe").string()}, program,
                           {{"ORVELLA_ENGINE_TRACE", trace.string()}}, wine.dir() / "host.out");
    if (!waitForFirstFrame(trace, started + std::chrono::seconds(120))) {
      state.SkipWithError("no first frame within 120 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    // Leaving scope kills the program; the server stays up for the next warm start.
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = std::getenv("ORVELLA_BENCH_SMOKE") != nullptr;
  for (auto [name, cold] :
       {std::pair{"BM_StartToFirstFrame/warm", 0}, std::pair{"BM_StartToFirstFrame/cold", 1}}) {
    auto* b = benchmark::RegisterBenchmark(name, BM_StartToFirstFrame)
                  ->Arg(cold)
                  ->UseManualTime()
                  ->Unit(benchmark::kMillisecond)
                  ->Iterations(smoke ? 1 : 10);
    (void)b;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
