/*
 * Writes the stored state the app reads at start-up: the saved login and a per-user PIN-session
 * flag in a preferences file, and chosen fields of a seeded user's document. It also finds the
 * preferences file and backend folder inside a Wine prefix. prepareStartState checks the state,
 * then opens the preferences under a local event loop. Without a seeded user it only removes or
 * sets the login. For a seeded user it recomputes the id with seededUserId, rewrites the document
 * through prepareUser and saves that document's phone number as the login.
 */
#include "start_state.h"

#include <algorithm>
#include <stdexcept>

#include "packages/os/md5.h"
#include "packages/os/preferences.h"
#include "synthetic.h"
#include "toolkit/async/event_loop.h"

namespace seed {
namespace {

namespace fs = std::filesystem;
using store::Value;

// The keys the app's start-up reads: the saved login, and a passed PIN check per user.
constexpr const char* kLoginKey = "userLogin";
// One flag key per user id, so setting or removing it leaves other users' flags alone.
std::string pinSessionKey(const std::string& userId) {
  return "pin_session_" + userId;
}

// The future is checked, not awaited: it must already be completed without error, or the write
// counts as failed.
void expectWritten(toolkit::Future<bool> write, const fs::path& file) {
  if (!write.isCompleted() || write.hasError()) {
    throw std::runtime_error("cannot write the preferences file " + file.string());
  }
}

// Exactly six ASCII digits: "12345" fails on length and "12345a" on its last character.
bool isSixDigits(const std::string& pin) {
  return pin.size() == 6 &&
         std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The user's document as the state wants it; returns its saved-login phone number.
std::string prepareUser(store::DocumentStore& db, const store::DocumentPath& path,
                        const StartState& state) {
  store::DocumentSnapshot snapshot = db.get(path);
  if (!snapshot.exists) {
    throw std::invalid_argument("user " + std::to_string(*state.user) +
                                " was not seeded with this seed");
  }
  // A copy of the whole document is edited and written back, so fields not touched here keep their
  // seeded values.
  store::Map data = snapshot.data;
  data.set("user_status", Value(state.status));
  // Pin::none clears the digest even when pinCode is set; in the other modes an unset pinCode
  // leaves the stored digest.
  if (state.pin == StartState::Pin::none) {
    data.set("user_pin", Value(std::string()));
  } else if (state.pinCode) {
    data.set("user_pin", Value(packages::os::md5Hex(*state.pinCode)));
  }
  // Settings are changed only when user_settings exists and is a map; otherwise this block is
  // skipped.
  if (Value* settings = data.find("user_settings");
      settings && settings->type() == Value::Type::kMap) {
    store::Map& map = settings->asMap();
    // A PIN session is skipped when the user always wants to be asked.
    map.set("user_always_ask_pin", Value(false));
    // An absent user_hide_location means no choice made; otherwise an existing value is kept and
    // only a missing one becomes false.
    if (state.locationUnchosen) {
      map.erase("user_hide_location");
    } else if (!map.find("user_hide_location")) {
      map.set("user_hide_location", Value(false));
    }
  }
  // Stored before the phone check below, so a throw there still leaves this update in the store.
  db.set(path, data);
  const Value* phone = data.find("user_phone_number");
  if (!phone || phone->type() != Value::Type::kString || phone->asString().empty()) {
    throw std::invalid_argument("the seeded user has no phone number");
  }
  return phone->asString();
}

// The one user folder of a Wine prefix (the other is the shared "Public").
fs::path wineUserFolder(const fs::path& prefix) {
  const fs::path users = prefix / "drive_c" / "users";
  std::error_code ec;
  // The error_code overload turns a missing users folder into an empty loop, which ends in the
  // runtime_error below; the first qualifying entry in iteration order wins.
  for (const fs::directory_entry& entry : fs::directory_iterator(users, ec)) {
    if (entry.is_directory() && entry.path().filename() != "Public" &&
        fs::is_directory(entry.path() / "AppData")) {
      return entry.path();
    }
  }
  throw std::runtime_error("no user folder in the Wine prefix " + prefix.string() +
                           " (start the program in it once first)");
}

}  // namespace

void prepareStartState(store::DocumentStore& db, const fs::path& preferences, uint64_t seed,
                       const StartState& state) {
  // Both argument checks run before the loop or preferences are opened.
  if (state.user && state.unknownPhone) {
    throw std::invalid_argument("name either a seeded user or an unknown phone number to log in");
  }
  if (state.pinCode && !isSixDigits(*state.pinCode)) {
    throw std::invalid_argument("a PIN is six digits");
  }
  // The preferences' writes answer with futures, which need a loop on this thread.
  toolkit::EventLoop loop;
  toolkit::LoopScope scope(loop);
  auto prefs = packages::os::SharedPreferences::open(preferences);
  // No login: the saved login is removed, and PIN-session flags stay, since no user id is known
  // here.
  if (!state.user && !state.unknownPhone) {
    expectWritten(prefs->remove(kLoginKey), preferences);
    return;
  }
  if (state.unknownPhone) {
    expectWritten(prefs->setString(kLoginKey, *state.unknownPhone), preferences);
    return;
  }
  if (*state.user < 0) throw std::invalid_argument("a user number is not negative");
  const std::string userId = seededUserId(seed, *state.user);
  const std::string phone =
      prepareUser(db, store::CollectionPath::parse("Users").doc(userId), state);
  expectWritten(prefs->setString(kLoginKey, phone), preferences);
  // ask and none both remove this user's flag, so start-up asks for or sets the PIN.
  if (state.pin == StartState::Pin::session) {
    expectWritten(prefs->setBool(pinSessionKey(userId), true), preferences);
  } else {
    expectWritten(prefs->remove(pinSessionKey(userId)), preferences);
  }
}

fs::path winePreferencesFile(const fs::path& prefix) {
  return packages::os::SharedPreferences::defaultFile(wineUserFolder(prefix) / "AppData" /
                                                      "Roaming");
}

fs::path wineBackendDir(const fs::path& prefix) {
  return wineUserFolder(prefix) / "AppData" / "Local" / "orvellachat-backend";
}

}  // namespace seed
