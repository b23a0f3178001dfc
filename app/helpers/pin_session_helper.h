#pragma once

// Whether the app must ask for the PIN on this machine, and the preference that remembers a
// passed PIN check per user ("pin_session_<user id>", a boolean).

#include <optional>
#include <string>

#include "backend/value.h"
#include "toolkit/async/future.h"

namespace app {

// Static operations over the app's preferences (SharedPreferences::getInstance, which must be
// configured first). Main thread only; preference failures fail the returned futures.
class PinSessionHelper {
 public:
  PinSessionHelper() = delete;

  // "pin_session_" followed by the user id.
  static std::string _sessionKey(const std::string& userId);
  // Whether a passed PIN check is stored for the user; false when none (or not a boolean).
  static toolkit::Future<bool> hasActiveSession(std::string userId);
  // True only when the settings are given and hold the boolean true under "user_always_ask_pin".
  static bool isAlwaysAskEnabled(const std::optional<backend::Map>& settings);
  // Always-ask wins without reading the preference; otherwise ask unless a session is stored.
  static toolkit::Future<bool> shouldPromptForPin(std::string userId,
                                                  std::optional<backend::Map> settings);
  // The rule for a user document's data: a document without a text "user_id" always asks; a
  // "user_settings" value that is not a map counts as no settings.
  static toolkit::Future<bool> shouldPromptFromUserData(const backend::Map& userData);
  // Remembers a passed check; completes once stored.
  static toolkit::Future<void> markSessionActive(std::string userId);
  // Forgets it; completes once removed (also when there was none).
  static toolkit::Future<void> clearSession(std::string userId);
};

}  // namespace app
