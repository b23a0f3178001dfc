/*
 * Decides whether to prompt for a PIN by combining the user's always-ask setting with a per-user
 * boolean in shared preferences. shouldPromptFromUserData takes the id and settings out of a user
 * document and defers to shouldPromptForPin. That function reads the preference only when
 * always-ask is off. markSessionActive and clearSession write and remove the same key.
 */
#include "helpers/pin_session_helper.h"

#include "constants/fields.h"
#include "packages/os/preferences.h"

namespace app {

using packages::os::SharedPreferences;

std::string PinSessionHelper::_sessionKey(const std::string& userId) {
  return "pin_session_" + userId;
}

toolkit::Future<bool> PinSessionHelper::hasActiveSession(std::string userId) {
  auto prefs = co_await SharedPreferences::getInstance();
  // A missing key reads as false, so a user on a new machine is prompted.
  co_return prefs->getBool(_sessionKey(userId)).value_or(false);
}

bool PinSessionHelper::isAlwaysAskEnabled(const std::optional<backend::Map>& settings) {
  if (!settings) return false;
  const backend::Value* value = settings->find(fields::kUserAlwaysAskPin);
  // getIf yields null for a value of another type, so a text "true" does not turn always-ask on.
  const bool* flag = value != nullptr ? value->getIf<bool>() : nullptr;
  return flag != nullptr && *flag;
}

toolkit::Future<bool> PinSessionHelper::shouldPromptForPin(std::string userId,
                                                           std::optional<backend::Map> settings) {
  // Returns before opening preferences, so always-ask prompts even if the preferences cannot be
  // opened.
  if (isAlwaysAskEnabled(settings)) co_return true;
  const bool active = co_await hasActiveSession(std::move(userId));
  co_return !active;
}

toolkit::Future<bool> PinSessionHelper::shouldPromptFromUserData(const backend::Map& userData) {
  const backend::Value* id = userData.find(fields::kUserId);
  const std::string* userId = id != nullptr ? id->getIf<std::string>() : nullptr;
  // Returns an already completed future without touching preferences.
  if (userId == nullptr) return toolkit::Future<bool>::value(true);
  std::optional<backend::Map> settings;
  if (const backend::Value* value = userData.find(fields::kUserSettings)) {
    // The map is copied into a local optional, which is then moved into the call, so the returned
    // future does not keep referring to userData.
    if (const backend::Map* map = value->getIf<backend::Map>()) settings = *map;
  }
  return shouldPromptForPin(*userId, std::move(settings));
}

toolkit::Future<void> PinSessionHelper::markSessionActive(std::string userId) {
  auto prefs = co_await SharedPreferences::getInstance();
  co_await prefs->setBool(_sessionKey(userId), true);
}

toolkit::Future<void> PinSessionHelper::clearSession(std::string userId) {
  auto prefs = co_await SharedPreferences::getInstance();
  co_await prefs->remove(_sessionKey(userId));
}

}  // namespace app
