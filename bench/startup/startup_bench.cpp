// Time from starting the program to what its user first sees, on the real program under Wine
// and Xvfb.
//   StartToFirstFrame (the engine's test app): to the engine's first-frame report, the moment
//   the window is shown;
//   RealAppToHome (the app itself, a saved login with an active PIN session, a backend of
//   100,000 seeded users): to the first frame of the home screen, where the start-up routing
//   ends, seen on the screen; the engine's first frame (the splash) is a counter.
// Each runs
//   cold: the Wine session's server stopped before each start, as after a reboot or the first
//         start of the day;
//   warm: the server of the previous start still up, as when the program is restarted.
// Counters: program_cpu_ms, the processor time of the program's own process (its threads, not
// the wine server's); probe_cpu_ms, the screen watcher's, which runs beside it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "start_state.h"
#include "store/sqlite_document_store.h"
#include "synthetic.h"
#include "wine_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSeededUsers = 100'000;
// A smoke run (the test suite's) only checks that the road works, on a small backend.
constexpr int kSmokeUsers = 500;

int seededUsers() {
  return std::getenv("ORVELLA_BENCH_SMOKE") != nullptr ? kSmokeUsers : kSeededUsers;
}
constexpr uint64_t kSeed = 1;

bool waitForText(const fs::path& file, const std::string& text, Clock::time_point until) {
  while (Clock::now() < until) {
    if (host_testing::readFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

double childrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool waitForFirstFrame(const fs::path& trace, Clock::time_point until) {
  return waitForText(trace, "first frame callback", until);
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
  double programCpuTotal = 0;
  for (auto _ : state) {
    if (cold) wine.stopServer();
    fs::remove(trace);
    const double cpuBefore = childrenCpuSeconds();
    auto started = Clock::now();
    std::optional<host_testing::Process> host =
        wine.start({(program / "orvellachat.exe").string()}, program,
                   {{"ORVELLA_ENGINE_TRACE", trace.string()}}, wine.dir() / "host.out");
    if (!waitForFirstFrame(trace, started + std::chrono::seconds(120))) {
      state.SkipWithError("no first frame within 120 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    // Killing the program reaps it; the server stays up for the next warm start.
    host.reset();
    programCpuTotal += childrenCpuSeconds() - cpuBefore;
  }
  state.counters["program_cpu_ms"] =
      benchmark::Counter(programCpuTotal * 1000, benchmark::Counter::kAvgIterations);
}

// --- The real app ---------------------------------------------------------------------------

// The seeded backend, made once per build (seeding takes minutes) and kept for later runs.
// Users have no photos: the first frame of the home screen is drawn before any photo loads.
fs::path seededBackend() {
  const fs::path dir =
      fs::path(ORVELLA_STARTUP_BENCH_STATE) / ("backend-" + std::to_string(seededUsers()));
  const fs::path done = dir / "seeded";
  if (fs::exists(done)) return dir;
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto db = store::SqliteDocumentStore::open(dir);
  seed::SeedOptions options;
  options.users = seededUsers();
  options.seed = kSeed;
  std::fprintf(stderr, "seeding %d users into %s (once)\n", options.users, dir.c_str());
  seed::seedBackend(*db, nullptr, options);
  std::ofstream(done) << options.users << "\n";
  return dir;
}

// A view point inside the home screen's bottom bar (the selected tab's icon), and its colour
// there once the home screen is shown. The splash screen is plain there.
struct HomeSignature {
  int x = 0, y = 0, r = 0, g = 0, b = 0;
};

std::optional<HomeSignature> readHomeSignature(const host_testing::WineSession& wine) {
  std::istringstream report(wine.probe({"wait-window", "10000", "report"}));
  std::string word;
  int clientWidth = 0, clientHeight = 0;
  while (report >> word) {
    if (word == "client") report >> clientWidth >> clientHeight;
  }
  if (clientWidth <= 0 || clientHeight <= 0) return std::nullopt;
  // The content column is centred; the "Discover" icon's ring sits left of the centre, just
  // above the bar's labels.
  HomeSignature s{.x = clientWidth / 2 - 202, .y = clientHeight - 48};
  std::istringstream pixel(wine.probe({"pixel", std::to_string(s.x), std::to_string(s.y)}));
  std::string tag;
  int x = 0, y = 0;
  if (!(pixel >> tag >> x >> y >> s.r >> s.g >> s.b) || tag != "pixel") return std::nullopt;
  if (s.r == 255 && s.g == 255 && s.b == 255) return std::nullopt;
  return s;
}

void BM_RealAppToHome(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  const fs::path backend = seededBackend();
  host_testing::WineSession wine;
  fs::path program = wine.layOutProgram(/*withAppLibrary=*/false);
  const fs::path built = ORVELLA_HOST_PROGRAM_DIR;
  fs::copy_file(built / "data" / "app.so", program / "data" / "app.so");
  fs::copy(built / "data" / "app_assets", program / "data" / "app_assets",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::path trace = wine.dir() / "engine.trace";
  fs::path output = wine.dir() / "host.out";
  const std::map<std::string, std::string> env{{"ORVELLA_ENGINE_TRACE", trace.string()},
                                               {"ORVELLA_BACKEND_DIR", backend.string()}};
  const auto startProgram = [&] {
    return wine.start({(program / "orvellachat.exe").string()}, program, env, output);
  };

  // A first start makes the prefix's user folders; then the saved login of seeded user 0 with
  // an active PIN session, so that the routing ends on the home screen without a prompt.
  std::optional<HomeSignature> home;
  {
    auto host = startProgram();
    waitForFirstFrame(trace, Clock::now() + std::chrono::seconds(120));
    {
      auto db = store::SqliteDocumentStore::open(backend);
      seed::prepareStartState(*db, seed::winePreferencesFile(wine.prefix()), kSeed,
                              {.user = 0, .pin = seed::StartState::Pin::session});
    }
  }
  {
    fs::remove(output);
    auto host = startProgram();
    // The discover tab's first count comes after the home screen is built.
    if (waitForText(output, "all user count", Clock::now() + std::chrono::seconds(120))) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      home = readHomeSignature(wine);
    }
  }
  if (!home) {
    const std::string why = "the home screen was not reached; see " + output.string();
    state.SkipWithError(why.c_str());
    return;
  }

  const std::string probeOut = (wine.dir() / "home-probe.out").string();
  double firstFrameTotal = 0, programCpuTotal = 0, probeCpuTotal = 0;
  for (auto _ : state) {
    if (cold) wine.stopServer();
    fs::remove(trace);
    fs::remove(probeOut);
    // The program's own processor time: what its reaped processes used (the probe is reaped
    // first and left out; the wine server is not a child).
    double cpuBefore = childrenCpuSeconds();
    auto started = Clock::now();
    std::optional<host_testing::Process> host(startProgram());
    const std::string seen = "pixel " + std::to_string(home->x) + " " + std::to_string(home->y) +
                             " " + std::to_string(home->r) + " " + std::to_string(home->g) + " " +
                             std::to_string(home->b);
    // The probe watches the screen from its own process in the session.
    std::optional<host_testing::Process> probe =
        wine.start({ORVELLA_HOST_PROBE, "wait-window", "120000", "wait-pixel", "120000",
                    std::to_string(home->x), std::to_string(home->y), std::to_string(home->r),
                    std::to_string(home->g), std::to_string(home->b)},
                   wine.dir(), {}, probeOut, wine.dir() / "home-probe.err");
    // Both moments from one loop: the engine's first frame (the splash) and the home screen.
    std::optional<Clock::time_point> firstFrame, shown;
    const auto until = started + std::chrono::seconds(120);
    while (!shown && Clock::now() < until) {
      if (!firstFrame &&
          host_testing::readFile(trace).find("first frame callback") != std::string::npos) {
        firstFrame = Clock::now();
      }
      if (host_testing::readFile(probeOut).find(seen) != std::string::npos) shown = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!shown) {
      state.SkipWithError("the home screen was not shown within 120 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*shown - started).count());
    if (firstFrame) firstFrameTotal += std::chrono::duration<double>(*firstFrame - started).count();
    // Killed at once: the little it does after the home frame is within the measure's noise.
    probe.reset();
    const double afterProbe = childrenCpuSeconds();
    host.reset();
    programCpuTotal += childrenCpuSeconds() - afterProbe;
    probeCpuTotal += afterProbe - cpuBefore;
  }
  state.counters["first_frame_ms"] =
      benchmark::Counter(firstFrameTotal * 1000, benchmark::Counter::kAvgIterations);
  state.counters["program_cpu_ms"] =
      benchmark::Counter(programCpuTotal * 1000, benchmark::Counter::kAvgIterations);
  state.counters["probe_cpu_ms"] =
      benchmark::Counter(probeCpuTotal * 1000, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = std::getenv("ORVELLA_BENCH_SMOKE") != nullptr;
  const int iterations = smoke ? 1 : 10;
  struct Run {
    const char* name;
    void (*function)(benchmark::State&);
    int cold;
  };
  for (const Run& run : {Run{"BM_StartToFirstFrame/warm", BM_StartToFirstFrame, 0},
                         Run{"BM_StartToFirstFrame/cold", BM_StartToFirstFrame, 1},
                         Run{"BM_RealAppToHome/warm", BM_RealAppToHome, 0},
                         Run{"BM_RealAppToHome/cold", BM_RealAppToHome, 1}}) {
    benchmark::RegisterBenchmark(run.name, run.function)
        ->Arg(run.cold)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
