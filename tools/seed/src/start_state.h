#pragma once

// The stored state the app's start-up reads to choose its first screen: the saved login in the
// preferences file and the fields of the logged-in user's document (PIN, status, location
// choice). Preparing it lets each screen of the onboarding road be reached by simply starting
// the program, for screenshots and start-up benchmarks.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "store/document_store.h"

namespace seed {

struct StartState {
  // Whose phone number is the saved login: a seeded user's number (see seededUserId). With
  // neither this nor `unknownPhone` there is no saved login (start-up offers the sign-in).
  std::optional<int> user{};
  // A saved login no user has (start-up then offers the sign-up for it). Excludes `user`.
  std::optional<std::string> unknownPhone{};

  enum class Pin {
    ask,      // the user's stored PIN is asked (no PIN session on this machine)
    none,     // the user has no PIN yet: start-up asks to set one
    session,  // a PIN session is active on this machine: no PIN is asked
  };
  Pin pin = Pin::ask;
  // The PIN whose digest the user's document gets (six digits); unset keeps the seeded digest.
  std::optional<std::string> pinCode{};
  // The user's status ("active", "blocked", ...); the logged-in user is "active" unless set.
  std::string status = "active";
  // Leaves the user's location choice unmade, so start-up asks for it.
  bool locationUnchosen = false;
};

// Applies `state` for the users seeded with `seed`: updates the chosen user's document in `db`
// and writes the saved login (and PIN session) into the preferences file `preferences`, keeping
// the file's other keys. Throws std::invalid_argument for a state that names two logins, a user
// that was not seeded or a PIN that is not six digits, store::StoreError when the store fails,
// and std::runtime_error when the preferences file cannot be written.
void prepareStartState(store::DocumentStore& db, const std::filesystem::path& preferences,
                       uint64_t seed, const StartState& state);

// The preferences file of the program run in the Wine prefix `prefix` (its roaming application
// data of the prefix's one user). Throws std::runtime_error when the prefix has no user folder
// yet (it was never started).
std::filesystem::path winePreferencesFile(const std::filesystem::path& prefix);

// The backend folder the program in `prefix` uses when ORVELLA_BACKEND_DIR is not set (its
// local application data). Throws as winePreferencesFile does.
std::filesystem::path wineBackendDir(const std::filesystem::path& prefix);

}  // namespace seed
