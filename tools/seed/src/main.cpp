// seed --dir <backend dir> --users N [--seed S]
// Fills a backend folder with synthetic users for benchmarks, screenshots and trying the app.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend_indexes/client_indexes.h"
#include "store/backend_dir.h"
#include "store/sqlite_document_store.h"
#include "synthetic.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: seed --dir <backend dir> --users N [--seed S]\n"
               "  --dir    backend folder (default: $ORVELLA_BACKEND_DIR or the usual folder)\n"
               "  --users  number of synthetic users, 1 to 10000000\n"
               "  --seed   random seed (default 1); the same seed gives the same users\n");
  return 2;
}

bool parseNumber(const char* text, long long min, long long max, long long& out) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno || !end || *end || end == text || v < min || v > max) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  long long users = -1, seedValue = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    if (arg == "--dir") {
      dir = argv[++i];
    } else if (arg == "--users") {
      if (!parseNumber(argv[++i], 1, 10'000'000, users)) return usage();
    } else if (arg == "--seed") {
      if (!parseNumber(argv[++i], 0, INT64_MAX, seedValue)) return usage();
    } else {
      return usage();
    }
  }
  if (users < 0) return usage();
  try {
    std::filesystem::path backend =
        dir.empty() ? store::resolveBackendDir() : std::filesystem::path(dir);
    auto db = store::SqliteDocumentStore::open(backend, backend_indexes::withClientIndexes());
    auto files = store::LocalFileStore::open(backend);
    seed::SeedOptions options;
    options.users = static_cast<int>(users);
    options.seed = static_cast<uint64_t>(seedValue);
    seed::SeedReport r =
        seed::seedBackend(*db, files.get(), options,
                          {.onProgress = [](const std::string& stage, int done, int total) {
                            std::fprintf(stderr, "\r%s: %d/%d", stage.c_str(), done, total);
                            if (done == total) std::fprintf(stderr, "\n");
                          }});
    std::printf(
        "seeded %s: %d users, %d photos, %d likes, %d matches, %d messages, %d notifications\n",
        backend.string().c_str(), r.users, r.photos, r.likes, r.matches, r.messages,
        r.notifications);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seed: %s\n", e.what());
    return 1;
  }
  return 0;
}
