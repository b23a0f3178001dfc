// Time from starting the program to what its user first sees, on the real program under Wine
// and Xvfb.
//   StartToFirstFrame (the engine's test app): to the engine's first-frame report, the moment
//   the window is shown;
//   RealAppToHome (the app itself, a saved login with an active PIN session, a backend of
//   100,000 seeded users): to the first frame of the home screen, where the start-up routing
//   ends, seen on the screen; the engine's first frame is a counter (first_frame_ms: it is
//   drawn before the app attaches its root, so the window shows no splash yet).
// Each runs
//   cold: the Wine session's server stopped before each start, as after a reboot or the first
//         start of the day;
//   warm: the server of the previous start still up, as when the program is restarted.
// Counters: program_cpu_ms, the processor time of the program's own process (its threads, not
// the wine server's); probe_cpu_ms, the screen watcher's, which watches beside it (on warm
// starts started, and done starting, before the program).
// RealAppToHome also runs, before each start of the app and outside its measure, the bare
// winelib program of this folder twice in the same session: its entry returning at once
// (bare_wall_ms, bare_cpu_ms) and showing one window first (bare_window_wall_ms,
// bare_window_cpu_ms), Wine's own share of starting and ending a process at the same load. The
// app's steps (its start trace, toolkit/foundation/start_trace.h) are printed as a table after
// the run: when each step came after the exec, and the program's processor time by then.
// ORVELLA_STARTUP_WINEDEBUG sets Wine's debug channels of those starts.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend_indexes/client_indexes.h"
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

long long monotonicMicroseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The steps of one start as its start trace wrote them ("<µs> <cpu µs> <step>"), in order.
struct TracedStep {
  std::string step;
  double wallMs = 0;  // since the exec
  double cpuMs = 0;   // the program's processor time by then
};

std::vector<TracedStep> readStartTrace(const fs::path& file, Clock::time_point started) {
  std::vector<TracedStep> steps;
  std::istringstream lines(host_testing::readFile(file));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long long wallUs = 0, cpuUs = 0;
    TracedStep s;
    if (!(fields >> wallUs >> cpuUs)) continue;
    std::getline(fields >> std::ws, s.step);
    s.wallMs = (wallUs - monotonicMicroseconds(started)) / 1000.0;
    s.cpuMs = cpuUs / 1000.0;
    steps.push_back(std::move(s));
  }
  return steps;
}

// Sums of the steps over the iterations, in the order first seen.
class StepTable {
 public:
  void add(const std::vector<TracedStep>& steps) {
    for (const TracedStep& s : steps) {
      auto it =
          std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.step == s.step; });
      if (it == rows_.end()) it = rows_.insert(rows_.end(), Row{.step = s.step});
      it->wallMs += s.wallMs;
      it->cpuMs += s.cpuMs;
      ++it->count;
    }
  }
  void addShown(const std::string& step, double wallMs) { add({{step, wallMs, 0}}); }
  void print(const char* title) const {
    std::fprintf(stderr, "%s: mean over the starts (ms after the exec; program cpu ms by then)\n",
                 title);
    for (const Row& r : rows_) {
      std::fprintf(stderr, "  %8.1f  %8.1f  %s (%d)\n", r.wallMs / r.count, r.cpuMs / r.count,
                   r.step.c_str(), r.count);
    }
  }

 private:
  struct Row {
    std::string step;
    double wallMs = 0, cpuMs = 0;
    int count = 0;
  };
  std::vector<Row> rows_;
};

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
// The client's indexes are made here too: the program would make them at its first start, over
// every seeded user, and hold the store's write lock meanwhile.
fs::path seededBackend() {
  const fs::path dir =
      fs::path(ORVELLA_STARTUP_BENCH_STATE) / ("backend-" + std::to_string(seededUsers()));
  const fs::path done = dir / "seeded";
  if (fs::exists(done)) {
    store::SqliteDocumentStore::open(dir, backend_indexes::withClientIndexes());
    return dir;
  }
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto db = store::SqliteDocumentStore::open(dir, backend_indexes::withClientIndexes());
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
  fs::path startTrace = wine.dir() / "start.trace";
  std::map<std::string, std::string> env{{"ORVELLA_ENGINE_TRACE", trace.string()},
                                         {"ORVELLA_START_TRACE", startTrace.string()},
                                         {"ORVELLA_BACKEND_DIR", backend.string()}};
  // Wine's own channels for a look inside its share (e.g. "+timestamp,+loaddll"); its lines go
  // to host.out and bare.out, kept with ORVELLA_KEEP_HOST_TEST_DIRS=1.
  if (const char* channels = std::getenv("ORVELLA_STARTUP_WINEDEBUG")) env["WINEDEBUG"] = channels;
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
      // Its frame may come a while after the count on a busy machine: read until it shows.
      const auto until = Clock::now() + std::chrono::seconds(30);
      while (!(home = readHomeSignature(wine)) && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
  }
  if (!home) {
    const std::string why = "the home screen was not reached; see " + output.string();
    state.SkipWithError(why.c_str());
    return;
  }

  const std::string probeOut = (wine.dir() / "home-probe.out").string();
  double firstFrameTotal = 0, programCpuTotal = 0, probeCpuTotal = 0;
  // Wall and processor seconds of the bare program's runs.
  struct BareTotals {
    double wall = 0, cpu = 0;
  } bare, bareWindow;
  const auto runBare = [&](std::vector<std::string> args, BareTotals& totals) {
    args.insert(args.begin(), ORVELLA_STARTUP_BARE_PROGRAM);
    const double cpuBefore = childrenCpuSeconds();
    const auto bareStarted = Clock::now();
    std::map<std::string, std::string> bareEnv;
    if (env.count("WINEDEBUG")) bareEnv["WINEDEBUG"] = env.at("WINEDEBUG");
    host_testing::Process process = wine.start(args, wine.dir(), bareEnv, wine.dir() / "bare.out");
    if (process.wait(120'000) != 0) return false;
    totals.wall += std::chrono::duration<double>(Clock::now() - bareStarted).count();
    totals.cpu += childrenCpuSeconds() - cpuBefore;
    return true;
  };
  StepTable steps;
  for (auto _ : state) {
    if (cold) wine.stopServer();
    // Each as cold as the app's start.
    bool bareRan = runBare({}, bare);
    if (bareRan && cold) wine.stopServer();
    bareRan = bareRan && runBare({"window"}, bareWindow);
    if (!bareRan) {
      state.SkipWithError("the bare program did not end with 0 within 120 s");
      break;
    }
    if (cold) wine.stopServer();
    fs::remove(trace);
    fs::remove(startTrace);
    fs::remove(probeOut);
    // The program's own processor time: what its reaped processes used (the probe is reaped
    // first and left out; the wine server is not a child).
    double cpuBefore = childrenCpuSeconds();
    const std::string seen = "pixel " + std::to_string(home->x) + " " + std::to_string(home->y) +
                             " " + std::to_string(home->r) + " " + std::to_string(home->g) + " " +
                             std::to_string(home->b);
    // The probe watches the screen from its own process in the session. Warm, it is started
    // first and the clock once it runs: a Wine process starting beside the program would share
    // the wine server and the processors with the program's own start. Cold, the program comes
    // first, so that its start is the one that finds the server stopped.
    const auto startProbe = [&] {
      return wine.start({ORVELLA_HOST_PROBE, "started", "wait-window", "120000", "wait-pixel",
                         "120000", std::to_string(home->x), std::to_string(home->y),
                         std::to_string(home->r), std::to_string(home->g), std::to_string(home->b)},
                        wine.dir(), {}, probeOut, wine.dir() / "home-probe.err");
    };
    std::optional<host_testing::Process> probe, host;
    if (!cold) {
      probe.emplace(startProbe());
      if (!waitForText(probeOut, "started", Clock::now() + std::chrono::seconds(120))) {
        state.SkipWithError("the screen watcher did not start within 120 s");
        break;
      }
    }
    auto started = Clock::now();
    host.emplace(startProgram());
    if (cold) probe.emplace(startProbe());
    // Both moments from one loop: the engine's first frame and the home screen.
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
    steps.add(readStartTrace(startTrace, started));
    steps.addShown("home screen seen by the probe",
                   std::chrono::duration<double, std::milli>(*shown - started).count());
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
  const auto milliseconds = [](double seconds) {
    return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
  };
  state.counters["bare_wall_ms"] = milliseconds(bare.wall);
  state.counters["bare_cpu_ms"] = milliseconds(bare.cpu);
  state.counters["bare_window_wall_ms"] = milliseconds(bareWindow.wall);
  state.counters["bare_window_cpu_ms"] = milliseconds(bareWindow.cpu);
  steps.print(cold ? "RealAppToHome/cold steps" : "RealAppToHome/warm steps");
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
