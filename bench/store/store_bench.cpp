// Store benchmarks on a seeded backend of 100,000 users (1,000 with ORVELLA_BENCH_SMOKE=1):
// the discover page query and its count, a point read, a small write, and how long a write
// takes to reach a live listener in this process and from another process. On fresh folders:
// writing and reading one 90,000-key document, and the slowest write of 4 writer processes
// contending for one folder (and of one, for comparison).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <random>

#include "store/sqlite_document_store.h"
#include "synthetic.h"

extern char** environ;

namespace {

using namespace store;

int userCount() {
  return std::getenv("ORVELLA_BENCH_SMOKE") ? 1000 : 100000;
}

// One seeded backend for the whole run, removed at exit.
struct Backend {
  std::filesystem::path dir;
  std::unique_ptr<SqliteDocumentStore> db;
  DocumentSnapshot own;  // a user at 0,0: the cursor of the first discover page

  Backend() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "store-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    db = SqliteDocumentStore::open(dir);
    seed::SeedOptions options;
    options.users = userCount();
    options.batchSize = 2000;
    std::fprintf(stderr, "seeding %d users...\n", options.users);
    seed::seedBackend(*db, nullptr, options);
    for (int n = 0;; ++n) {
      own = db->get(CollectionPath::parse("Users").doc(seed::seededUserId(options.seed, n)));
      if (own.get("user_geo_point.geohash")->asString() == "7zzzzzzzz") break;
    }
    // The first query of a shape builds its index; that happens once, outside the measurements.
    auto start = std::chrono::steady_clock::now();
    db->count(discover());
    std::fprintf(stderr, "first discover query (index build): %.0f ms\n",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  ~Backend() {
    db.reset();
    std::filesystem::remove_all(dir);
  }

  Query discover() const {
    return Query{.collection = CollectionPath::parse("Users"),
                 .filters = {{FieldPath::parse("user_status"), Value("active")},
                             {FieldPath::parse("user_level"), Value("user")},
                             {FieldPath::parse("user_gender"), Value("Female")}},
                 .orderBy = OrderBy{FieldPath::parse("user_geo_point.geohash")}};
  }
};

Backend& backend() {
  static Backend b;
  return b;
}

void BM_DiscoverPage(benchmark::State& state) {
  Backend& b = backend();
  Query q = b.discover();
  q.startAfter = b.own;
  q.limit = 50;
  for (auto _ : state) {
    QuerySnapshot page = b.db->query(q);
    if (page.docs.size() != 50) state.SkipWithError("short page");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_DiscoverPage)->Unit(benchmark::kMillisecond);

void BM_DiscoverCount(benchmark::State& state) {
  Backend& b = backend();
  Query q = b.discover();
  int64_t n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(n = b.db->count(q));
  state.counters["matching"] = static_cast<double>(n);
}
BENCHMARK(BM_DiscoverCount)->Unit(benchmark::kMillisecond);

void BM_PointRead(benchmark::State& state) {
  Backend& b = backend();
  std::mt19937 rng(7);
  CollectionPath users = CollectionPath::parse("Users");
  for (auto _ : state) {
    DocumentSnapshot s = b.db->get(users.doc(seed::seededUserId(1, rng() % userCount())));
    if (!s.exists) state.SkipWithError("missing user");
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_PointRead)->Unit(benchmark::kMicrosecond);

void BM_SmallWrite(benchmark::State& state) {
  Backend& b = backend();
  std::mt19937 rng(9);
  CollectionPath users = CollectionPath::parse("Users");
  for (auto _ : state) {
    b.db->update(users.doc(seed::seededUserId(1, rng() % userCount())),
                 {{FieldPath::parse("user_total_visits"), Value::increment(int64_t{1})}});
  }
}
BENCHMARK(BM_SmallWrite)->Unit(benchmark::kMicrosecond);

// Waits for a listener to see a given value of "n".
struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  int64_t seen = -1;
  void onSnapshot(const DocumentSnapshot& s) {
    const Value* v = s.get("n");
    std::lock_guard lock(m);
    seen = v && v->type() == Value::Type::kInteger ? v->asInteger() : -1;
    cv.notify_all();
  }
  bool waitFor(int64_t n) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::seconds(5), [&] { return seen == n; });
  }
};

void BM_ListenerInProcess(benchmark::State& state) {
  Backend& b = backend();
  DocumentPath doc = DocumentPath::parse("BenchProbes/in-process");
  Waiter w;
  auto reg = b.db->listen(doc, {.onSnapshot = [&](const DocumentSnapshot& s) { w.onSnapshot(s); }});
  int64_t n = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    b.db->set(doc, Map{{"n", Value(++n)}});
    if (!w.waitFor(n)) state.SkipWithError("listener did not see the write");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_ListenerInProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// This program started again with `args` (a helper mode), and a pipe to its standard input
// (childReads) or from its standard output; pid -1 when it could not be started.
struct Spawned {
  pid_t pid = -1;
  FILE* pipe = nullptr;
};
Spawned spawnSelf(std::vector<std::string> args, bool childReads) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const int childEnd = childReads ? fds[0] : fds[1];
  const int ourEnd = childReads ? fds[1] : fds[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childEnd, childReads ? 0 : 1);
  posix_spawn_file_actions_addclose(&actions, ourEnd);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv{self.data()};
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool started =
      posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(childEnd);
  if (!started) {
    close(ourEnd);
    return {};
  }
  return {pid, fdopen(ourEnd, childReads ? "w" : "r")};
}

// The writer half of the cross-process benchmark: writes n for every number read from stdin.
int runWriter(const char* dir) {
  auto db = SqliteDocumentStore::open(dir);
  DocumentPath doc = DocumentPath::parse("BenchProbes/cross-process");
  long long n;
  while (std::scanf("%lld", &n) == 1)
    db->set(doc, Map{{"n", Value(n)}});
  return 0;
}

void BM_ListenerCrossProcess(benchmark::State& state) {
  Backend& b = backend();
  auto [pid, toChild] = spawnSelf({"--store-bench-writer", b.dir.string()}, true);
  if (pid < 0) {
    state.SkipWithError("spawn");
    return;
  }

  DocumentPath doc = DocumentPath::parse("BenchProbes/cross-process");
  Waiter w;
  auto reg = b.db->listen(doc, {.onSnapshot = [&](const DocumentSnapshot& s) { w.onSnapshot(s); }});
  int64_t n = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::fprintf(toChild, "%lld\n", static_cast<long long>(++n));
    std::fflush(toChild);
    if (!w.waitFor(n)) state.SkipWithError("listener did not see the other process's write");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  reg.cancel();
  std::fclose(toChild);
  int status;
  waitpid(pid, &status, 0);
}
BENCHMARK(BM_ListenerCrossProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// A fresh backend folder, removed afterwards.
struct FreshDir {
  std::filesystem::path path;
  FreshDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "store-bench-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~FreshDir() { std::filesystem::remove_all(path); }
};

// One document of 90,000 keys (just under 1 MiB stored), written whole and read back whole.
Map wideDocument() {
  std::vector<Map::Entry> entries;
  for (int i = 0; i < 90'000; ++i)
    entries.emplace_back("k" + std::to_string(i), Value(i));
  return *Map::fromEntries(std::move(entries));
}

void BM_WideDocumentWrite(benchmark::State& state) {
  FreshDir dir;
  auto db = SqliteDocumentStore::open(dir.path);
  const Map wide = wideDocument();
  DocumentPath doc = DocumentPath::parse("Wide/doc");
  for (auto _ : state)
    db->set(doc, wide);
}
BENCHMARK(BM_WideDocumentWrite)->Unit(benchmark::kMillisecond);

void BM_WideDocumentRead(benchmark::State& state) {
  FreshDir dir;
  auto db = SqliteDocumentStore::open(dir.path);
  const Map wide = wideDocument();
  DocumentPath doc = DocumentPath::parse("Wide/doc");
  db->set(doc, wide);
  for (auto _ : state) {
    DocumentSnapshot back = db->get(doc);
    if (back.data.size() != wide.size()) state.SkipWithError("the document came back short");
  }
}
BENCHMARK(BM_WideDocumentRead)->Unit(benchmark::kMillisecond);

// One contending writer: increments a shared counter n times, then prints its slowest write in
// microseconds and how many writes failed.
int runIncrementer(const char* dir, long n) {
  auto db = SqliteDocumentStore::open(dir);
  DocumentPath doc = DocumentPath::parse("BenchProbes/contended");
  double slowest = 0;
  int failed = 0;
  for (long i = 0; i < n; ++i) {
    auto start = std::chrono::steady_clock::now();
    try {
      db->update(doc, {{FieldPath::parse("n"), Value::increment(int64_t{1})}});
    } catch (const StoreError& e) {
      if (failed++ == 0) std::fprintf(stderr, "contended write failed: %s\n", e.what());
    }
    slowest = std::max(
        slowest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::printf("%.0f %d\n", slowest, failed);
  return 0;
}

// Each iteration is one run of N writer processes (the argument) making 200 writes each on a
// fresh folder; slowest_ms is the slowest single write over all runs, failed the writes that
// failed (a "database is locked" among them), lost the increments missing from the counter.
// One writer gives the disk's own figure to compare 4 contending writers with.
void BM_WriterProcesses(benchmark::State& state) {
  const int kWriters = static_cast<int>(state.range(0));
  const long kEach = std::getenv("ORVELLA_BENCH_SMOKE") ? 20 : 200;
  double slowestUs = 0;
  int failed = 0;
  int64_t lost = 0;
  for (auto _ : state) {
    FreshDir dir;
    DocumentPath doc = DocumentPath::parse("BenchProbes/contended");
    SqliteDocumentStore::open(dir.path)->set(doc, Map{{"n", Value(0)}});
    std::vector<std::pair<pid_t, FILE*>> children;
    for (int i = 0; i < kWriters; ++i) {
      Spawned child =
          spawnSelf({"--store-bench-incrementer", dir.path.string(), std::to_string(kEach)}, false);
      if (child.pid < 0) {
        state.SkipWithError("spawn");
        return;
      }
      children.emplace_back(child.pid, child.pipe);
    }
    for (auto& [pid, out] : children) {
      double us = 0;
      int f = 0;
      if (std::fscanf(out, "%lf %d", &us, &f) != 2) state.SkipWithError("a writer died");
      slowestUs = std::max(slowestUs, us);
      failed += f;
      std::fclose(out);
      int status;
      waitpid(pid, &status, 0);
    }
    auto db = SqliteDocumentStore::open(dir.path);
    lost += kWriters * kEach - db->get(doc).get("n")->asInteger();
  }
  state.counters["slowest_ms"] = slowestUs / 1000;
  state.counters["failed"] = failed;
  state.counters["lost"] = static_cast<double>(lost);
}
BENCHMARK(BM_WriterProcesses)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(std::getenv("ORVELLA_BENCH_SMOKE") ? 1 : 10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--store-bench-writer") == 0) return runWriter(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--store-bench-incrementer") == 0) {
    return runIncrementer(argv[2], std::strtol(argv[3], nullptr, 10));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
