// seed --dir <backend dir> --users N [--seed S] [start state options]
// Fills a backend folder with synthetic users for benchmarks, screenshots and trying the app,
// and prepares the stored state the app's start-up reads (saved login, PIN, status, location
// choice) so that a chosen screen of the onboarding road comes first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend_indexes/client_indexes.h"
#include "start_state.h"
#include "store/backend_dir.h"
#include "store/sqlite_document_store.h"
#include "synthetic.h"

namespace {

// Prints the options and returns 2, which main passes on as the exit status for any argument
// error.
int usage() {
  std::fprintf(
      stderr,
      "usage: seed [--dir <backend dir>] [--users N] [--seed S] [start state]\n"
      "  --dir    backend folder (default: the Wine prefix's when --wine-prefix is given, else\n"
      "           $ORVELLA_BACKEND_DIR or the usual folder)\n"
      "  --users  number of synthetic users to seed, 1 to 10000000 (leave out to prepare the\n"
      "           start state of users seeded before)\n"
      "  --seed   random seed (default 1); the same seed gives the same users\n"
      "start state (what the program's start-up reads; needs one of the three logins):\n"
      "  --login N            the saved login is seeded user N's phone number\n"
      "  --login-phone NUMBER the saved login is a number no user has (sign-up comes first)\n"
      "  --no-login           no saved login (the sign-in screen comes first)\n"
      "  --pin ask|none|session\n"
      "                       ask the user's PIN (default), the user has no PIN yet, or a PIN\n"
      "                       session is active on this machine (no PIN is asked)\n"
      "  --pin-code DIGITS    give the user this six-digit PIN\n"
      "  --status STATUS      the user's status (default active; blocked shows the blocked page)\n"
      "  --location-unchosen  the user has not chosen about its location (the location step)\n"
      "  --prefs FILE         the preferences file to write the login into, or\n"
      "  --wine-prefix DIR    the preferences file of the program run in this Wine prefix\n");
  return 2;
}

// Accepts only a whole base-10 number within [min, max]; "", "12x", a value strtoll cannot hold
// (errno set) or one outside the bounds returns false and leaves out unchanged. Example: "0" with
// min 1 fails.
bool parseNumber(const char* text, long long min, long long max, long long& out) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno || !end || *end || end == text || v < min || v > max) return false;
  out = v;
  return true;
}

// Maps the three --pin words onto StartState::Pin; any other word returns false with out
// unchanged.
bool parsePin(const std::string& text, seed::StartState::Pin& out) {
  using Pin = seed::StartState::Pin;
  if (text == "ask") {
    out = Pin::ask;
  } else if (text == "none") {
    out = Pin::none;
  } else if (text == "session") {
    out = Pin::session;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string dir, prefsFile, winePrefix;
  // -1 marks --users as not given, since an accepted value is at least 1; the seed defaults to 1.
  long long users = -1, seedValue = 1;
  seed::StartState state;
  // wantsState turns on with any start-state option; --dir, --prefs and --wine-prefix leave it
  // off.
  bool wantsState = false, noLogin = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // The two flags without a value are handled before a value is taken; every other option
    // consumes the next argument.
    if (arg == "--location-unchosen") {
      state.locationUnchosen = wantsState = true;
      continue;
    }
    if (arg == "--no-login") {
      noLogin = wantsState = true;
      continue;
    }
    // An option with nothing after it, known or not, ends in usage.
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    long long number = 0;
    if (arg == "--dir") {
      dir = value;
    } else if (arg == "--users") {
      if (!parseNumber(value, 1, 10'000'000, users)) return usage();
    } else if (arg == "--seed") {
      if (!parseNumber(value, 0, INT64_MAX, seedValue)) return usage();
    } else if (arg == "--login") {
      if (!parseNumber(value, 0, 10'000'000, number)) return usage();
      state.user = static_cast<int>(number);
      wantsState = true;
    } else if (arg == "--login-phone") {
      if (!*value) return usage();
      state.unknownPhone = value;
      wantsState = true;
    } else if (arg == "--pin") {
      if (!parsePin(value, state.pin)) return usage();
      wantsState = true;
    } else if (arg == "--pin-code") {
      state.pinCode = value;
      wantsState = true;
    } else if (arg == "--status") {
      if (!*value) return usage();
      state.status = value;
      wantsState = true;
    } else if (arg == "--prefs") {
      prefsFile = value;
    } else if (arg == "--wine-prefix") {
      winePrefix = value;
    } else {
      return usage();
    }
  }
  if (users < 0 && !wantsState) return usage();
  // Fails when no login choice was made, or when --no-login came together with --login or
  // --login-phone.
  if (wantsState && (state.user || state.unknownPhone) == noLogin) {
    std::fprintf(stderr,
                 "seed: a start state needs one of --login, --login-phone and --no-login\n");
    return 2;
  }
  // Exactly one of --prefs and --wine-prefix must be given; both or neither is an error.
  if (wantsState && prefsFile.empty() == winePrefix.empty()) {
    std::fprintf(stderr, "seed: a start state needs one of --prefs and --wine-prefix\n");
    return 2;
  }
  try {
    // The backend folder is --dir if given, else the Wine prefix's folder (created here), else
    // store::resolveBackendDir().
    fs::path backend;
    if (!dir.empty()) {
      backend = dir;
    } else if (!winePrefix.empty()) {
      backend = seed::wineBackendDir(winePrefix);
      fs::create_directories(backend);
    } else {
      backend = store::resolveBackendDir();
    }
    // Opened in every case: seeding writes users into it and the start state is prepared against
    // it.
    auto db = store::SqliteDocumentStore::open(backend, backend_indexes::withClientIndexes());
    // Without --users only the start state is written, over users seeded earlier.
    if (users > 0) {
      auto files = store::LocalFileStore::open(backend);
      seed::SeedOptions options;
      options.users = static_cast<int>(users);
      options.seed = static_cast<uint64_t>(seedValue);
      seed::SeedReport r =
          seed::seedBackend(*db, files.get(), options,
                            {.onProgress = [](const std::string& stage, int done, int total) {
                              std::fprintf(stderr, "\r%s: %d/%d", stage.c_str(), done, total);
                              // \r rewrites a single progress line per stage, and the newline
                              // comes once done reaches total.
                              if (done == total) std::fprintf(stderr, "\n");
                            }});
      std::printf(
          "seeded %s: %d users, %d photos, %d likes, %d matches, %d messages, %d notifications\n",
          backend.string().c_str(), r.users, r.photos, r.likes, r.matches, r.messages,
          r.notifications);
    }
    if (wantsState) {
      const fs::path prefs =
          prefsFile.empty() ? seed::winePreferencesFile(winePrefix) : fs::path(prefsFile);
      // Gets the same seed value as the seeding step, and the preferences file from --prefs or the
      // one derived from the Wine prefix.
      seed::prepareStartState(*db, prefs, static_cast<uint64_t>(seedValue), state);
      std::printf("start state written to %s and %s\n", prefs.string().c_str(),
                  backend.string().c_str());
    }
  } catch (const std::exception& e) {
    // Any exception from the store, seeding or start state exits with 1, kept apart from the 2 for
    // argument errors.
    std::fprintf(stderr, "seed: %s\n", e.what());
    return 1;
  }
  return 0;
}
