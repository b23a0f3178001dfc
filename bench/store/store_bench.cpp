// Store benchmarks on a seeded backend of 100,000 users (1,000 with ORVELLA_BENCH_SMOKE=1):
// the discover page query and a point read, each side by side with the floor (the same query
// on a plain SQLite table with a covering index, in this program), the client's first discover
// query on the new folder, the page's count, a small write, and how long a write takes to reach
// a live listener in this process and from another process. On fresh folders: writing and
// reading one 90,000-key document, and the slowest write of 4 writer processes contending for
// one folder (and of one, for comparison). A table of the goals closes the run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <random>

#include "backend_indexes/client_indexes.h"
#include "plain_floor.h"
#include "store/sqlite_document_store.h"
#include "synthetic.h"
#include "toolkit/testing/temp_dir.h"

extern char** environ;

namespace {

using namespace store;

// ORVELLA_BENCH_USERS=N seeds N users instead (a quicker run, or a larger one).
int userCount() {
  if (const char* n = std::getenv("ORVELLA_BENCH_USERS")) return std::max(100, std::atoi(n));
  return std::getenv("ORVELLA_BENCH_SMOKE") ? 1000 : 100000;
}

// Figures for the closing table of goals, by measure: one value per repetition.
std::map<std::string, std::vector<double>>& figures() {
  static std::map<std::string, std::vector<double>> f;
  return f;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// One seeded backend for the whole run, removed at exit, and the floor's copy of its users.
struct Backend {
  toolkit::testing::TempDir folder{"store-bench"};
  std::filesystem::path dir = folder.path();
  std::unique_ptr<SqliteDocumentStore> db;
  DocumentSnapshot own;  // a user at 0,0: the cursor of the first discover page
  double firstQueryMs = 0;
  std::unique_ptr<bench_store::PlainFloor> floor;

  Backend() {
    seed::SeedOptions options;
    options.users = userCount();
    options.batchSize = 2000;
    {
      // Seeded as the seed tool does it: by another process, before the client starts, with
      // the client's index declarations.
      auto seeder = SqliteDocumentStore::open(dir, backend_indexes::withClientIndexes());
      std::fprintf(stderr, "seeding %d users...\n", options.users);
      seed::seedBackend(*seeder, nullptr, options);
    }
    db = SqliteDocumentStore::open(dir, backend_indexes::withClientIndexes());
    for (int n = 0;; ++n) {
      own = db->get(CollectionPath::parse("Users").doc(seed::seededUserId(options.seed, n)));
      if (own.get("user_geo_point.geohash")->asString() == "7zzzzzzzz") break;
    }
    // The client's first discover page on this folder.
    auto start = std::chrono::steady_clock::now();
    db->query(discoverPage());
    firstQueryMs = msSince(start);
    std::fprintf(stderr, "first discover query: %.1f ms\n", firstQueryMs);

    std::fprintf(stderr, "building the floor...\n");
    floor = std::make_unique<bench_store::PlainFloor>(
        dir, db->query({.collection = CollectionPath::parse("Users")}).docs);
    std::fprintf(stderr, "floor: %s\n", floor->discoverPlan().c_str());
  }
  ~Backend() {
    floor.reset();
    db.reset();
  }

  Query discover() const {
    return Query{.collection = CollectionPath::parse("Users"),
                 .filters = {{FieldPath::parse("user_status"), Value("active")},
                             {FieldPath::parse("user_level"), Value("user")},
                             {FieldPath::parse("user_gender"), Value("Female")}},
                 .orderBy = OrderBy{FieldPath::parse("user_geo_point.geohash")}};
  }
  // The first discover page of the user at 0,0: 50 users after it.
  Query discoverPage() const {
    Query q = discover();
    q.startAfter = own;
    q.limit = 50;
    return q;
  }
};

Backend& backend() {
  static Backend b;
  return b;
}

// This thread's CPU time in nanoseconds: on a loaded machine it leaves out the time other
// programs held the core.
double threadCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Runs the store's and the floor's form of one measure in turns, `batch` times each per
// iteration, so both meet the same load. The Time column is one store operation's CPU time;
// the counters give both sides per operation (store_us, floor_us) and their ratio, x_floor.
template <class Ours, class Floor>
void againstFloor(benchmark::State& state, const std::string& measure, int batch, Ours ours,
                  Floor floor) {
  double oursNs = 0, floorNs = 0;
  for (auto _ : state) {
    const double t0 = threadCpuNs();
    for (int i = 0; i < batch; ++i)
      ours();
    const double t1 = threadCpuNs();
    for (int i = 0; i < batch; ++i)
      floor();
    const double t2 = threadCpuNs();
    oursNs += t1 - t0;
    floorNs += t2 - t1;
    state.SetIterationTime((t1 - t0) / 1e9 / batch);
  }
  const double ops = static_cast<double>(state.iterations()) * batch;
  state.counters["store_us"] = oursNs / ops / 1000;
  state.counters["floor_us"] = floorNs / ops / 1000;
  state.counters["x_floor"] = oursNs / floorNs;
  figures()[measure].push_back(oursNs / floorNs);
}

void BM_DiscoverPage(benchmark::State& state) {
  Backend& b = backend();
  const Query q = b.discoverPage();
  const std::string after = b.own.get("user_geo_point.geohash")->asString();
  auto floorPage = [&] {
    return b.floor->discoverPage("active", "user", "Female", after, b.own.id(), 50);
  };
  // Both sides must answer the same page.
  {
    QuerySnapshot page = b.db->query(q);
    auto rows = floorPage();
    bool same = page.docs.size() == 50 && rows.size() == 50;
    for (size_t i = 0; same && i < rows.size(); ++i)
      same = std::get<std::string>(rows[i].columns[0]) == page.docs[i].id();
    if (!same) {
      state.SkipWithError("the floor answers another page");
      return;
    }
  }
  againstFloor(
      state, "discover page (x floor)", 1,
      [&] {
        QuerySnapshot page = b.db->query(q);
        benchmark::DoNotOptimize(page);
      },
      [&] {
        auto rows = floorPage();
        benchmark::DoNotOptimize(rows);
      });
}
BENCHMARK(BM_DiscoverPage)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PointRead(benchmark::State& state) {
  Backend& b = backend();
  // Ids made beforehand: making one costs about as much as the read.
  std::mt19937 rng(7);
  std::vector<std::string> ids(4096);
  for (auto& id : ids)
    id = seed::seededUserId(1, static_cast<int>(rng() % userCount()));
  CollectionPath users = CollectionPath::parse("Users");
  size_t oursAt = 0, floorAt = 0;
  bool missing = false;
  againstFloor(
      state, "point read (x floor)", 20,
      [&] {
        DocumentSnapshot s = b.db->get(users.doc(ids[oursAt++ % ids.size()]));
        missing |= !s.exists;
        benchmark::DoNotOptimize(s);
      },
      [&] {
        auto row = b.floor->pointRead(ids[floorAt++ % ids.size()]);
        missing |= row.columns.empty();
        benchmark::DoNotOptimize(row);
      });
  if (missing) state.SkipWithError("missing user");
}
BENCHMARK(BM_PointRead)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The client's first discover page on the folder just seeded, measured once when the backend
// is made: no index may be built then.
void BM_FirstDiscoverQuery(benchmark::State& state) {
  Backend& b = backend();
  for (auto _ : state)
    state.SetIterationTime(b.firstQueryMs / 1000);
  figures()["first discover query (ms)"].push_back(b.firstQueryMs);
}
BENCHMARK(BM_FirstDiscoverQuery)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DiscoverCount(benchmark::State& state) {
  Backend& b = backend();
  Query q = b.discover();
  int64_t n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(n = b.db->count(q));
  state.counters["matching"] = static_cast<double>(n);
}
BENCHMARK(BM_DiscoverCount)->Unit(benchmark::kMillisecond);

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

// This program started again with `args` (a helper mode), with pipes to its standard input
// and from its standard output; pid -1 when it could not be started.
struct Spawned {
  pid_t pid = -1;
  FILE* toChild = nullptr;
  FILE* fromChild = nullptr;
};
Spawned spawnSelf(std::vector<std::string> args) {
  int in[2], out[2];
  if (pipe(in) != 0) return {};
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv{self.data()};
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool started =
      posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  if (!started) {
    close(in[1]);
    close(out[0]);
    return {};
  }
  return {pid, fdopen(in[1], "w"), fdopen(out[0], "r")};
}

int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The writer half of the cross-process benchmark: writes n for every number read from stdin,
// and answers when its commit returned (the steady clock is the same in every process).
int runWriter(const char* dir) {
  auto db = SqliteDocumentStore::open(dir, backend_indexes::withClientIndexes());
  DocumentPath doc = DocumentPath::parse("BenchProbes/cross-process");
  long long n;
  while (std::scanf("%lld", &n) == 1) {
    db->set(doc, Map{{"n", Value(n)}});
    std::printf("%lld\n", static_cast<long long>(steadyNs()));
    std::fflush(stdout);
  }
  return 0;
}

// From another process's commit returning to this process's listener hearing of it (the
// Time column). with_commit_ms also counts the writer's durable commit.
void BM_ListenerCrossProcess(benchmark::State& state) {
  Backend& b = backend();
  Spawned writer = spawnSelf({"--store-bench-writer", b.dir.string()});
  if (writer.pid < 0) {
    state.SkipWithError("spawn");
    return;
  }

  DocumentPath doc = DocumentPath::parse("BenchProbes/cross-process");
  Waiter w;
  std::atomic<int64_t> heardAt{0};
  auto reg = b.db->listen(doc, {.onSnapshot = [&](const DocumentSnapshot& s) {
                            heardAt = steadyNs();
                            w.onSnapshot(s);
                          }});
  int64_t n = 0;
  double afterCommitMs = 0, withCommitMs = 0;
  for (auto _ : state) {
    const int64_t asked = steadyNs();
    std::fprintf(writer.toChild, "%lld\n", static_cast<long long>(++n));
    std::fflush(writer.toChild);
    long long committed = 0;
    if (!w.waitFor(n) || std::fscanf(writer.fromChild, "%lld", &committed) != 1) {
      state.SkipWithError("listener did not see the other process's write");
      break;
    }
    // The wake-up goes out inside the writer's commit call, so the listener may hear of it
    // before that call has returned: such a delivery counts as 0.
    const double after = std::max(static_cast<double>(heardAt - committed) / 1e6, 0.0);
    afterCommitMs += after;
    withCommitMs += static_cast<double>(heardAt - asked) / 1e6;
    state.SetIterationTime(after / 1000);
  }
  if (state.iterations() > 0) {
    const double its = static_cast<double>(state.iterations());
    state.counters["with_commit_ms"] = withCommitMs / its;
    figures()["cross-process live update (ms)"].push_back(afterCommitMs / its);
  }
  reg.cancel();
  std::fclose(writer.toChild);
  std::fclose(writer.fromChild);
  int status;
  waitpid(writer.pid, &status, 0);
}
BENCHMARK(BM_ListenerCrossProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

// One document of 90,000 keys (just under 1 MiB stored), written whole and read back whole.
Map wideDocument() {
  std::vector<Map::Entry> entries;
  for (int i = 0; i < 90'000; ++i)
    entries.emplace_back("k" + std::to_string(i), Value(i));
  return *Map::fromEntries(std::move(entries));
}

void BM_WideDocumentWrite(benchmark::State& state) {
  const toolkit::testing::TempDir dir("store-bench");  // a fresh folder
  auto db = SqliteDocumentStore::open(dir.path());
  const Map wide = wideDocument();
  DocumentPath doc = DocumentPath::parse("Wide/doc");
  for (auto _ : state)
    db->set(doc, wide);
}
BENCHMARK(BM_WideDocumentWrite)->Unit(benchmark::kMillisecond);

void BM_WideDocumentRead(benchmark::State& state) {
  const toolkit::testing::TempDir dir("store-bench");  // a fresh folder
  auto db = SqliteDocumentStore::open(dir.path());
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
    const toolkit::testing::TempDir dir("store-bench");  // a fresh folder
    DocumentPath doc = DocumentPath::parse("BenchProbes/contended");
    SqliteDocumentStore::open(dir.path())->set(doc, Map{{"n", Value(0)}});
    std::vector<std::pair<pid_t, FILE*>> children;
    for (int i = 0; i < kWriters; ++i) {
      Spawned child =
          spawnSelf({"--store-bench-incrementer", dir.path().string(), std::to_string(kEach)});
      if (child.pid < 0) {
        state.SkipWithError("spawn");
        return;
      }
      std::fclose(child.toChild);
      children.emplace_back(child.pid, child.fromChild);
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
    auto db = SqliteDocumentStore::open(dir.path());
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

// Each goal with the median of its repetitions.
void printGoals() {
  struct Goal {
    const char* measure;
    double limit;
  };
  const Goal goals[] = {{"discover page (x floor)", 2},
                        {"point read (x floor)", 2},
                        {"first discover query (ms)", 50},
                        {"cross-process live update (ms)", 2}};
  bool header = false;
  for (const Goal& g : goals) {
    auto it = figures().find(g.measure);
    if (it == figures().end() || it->second.empty()) continue;
    if (!header) std::printf("\n%-32s %9s %7s\n", "goal", "median", "limit");
    header = true;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    const double median = v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
    std::printf("%-32s %9.2f %7.0f  %s\n", g.measure, median, g.limit,
                median < g.limit ? "met" : "missed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--store-bench-writer") == 0) return runWriter(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--store-bench-incrementer") == 0) {
    return runIncrementer(argv[2], std::strtol(argv[3], nullptr, 10));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  printGoals();
  benchmark::Shutdown();
  return 0;
}
