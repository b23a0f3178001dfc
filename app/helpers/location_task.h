#pragma once

// The periodic refresh of the signed-in user's stored location.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "backend/value.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/timer.h"

namespace app {

// How often the stored location is refreshed; the first run comes one period after start.
inline constexpr toolkit::Duration kLocationTaskPeriod = std::chrono::seconds(1800);

// What one run needs from the rest of the app. Each member is required.
struct LocationTaskServices {
  // Whether the authentication client has a current user.
  std::function<bool()> isAuthenticated;
  // The held user's settings map (none when the user has none); throws when no user is held.
  std::function<std::optional<backend::Map>()> heldUserSettings;
  // Starts the location update with its outcome callbacks; must not wait for it.
  std::function<void(std::function<void()> onFailure, std::function<void()> onSuccess)>
      startLocationUpdate;
  // Hands an error with its stack and the reason text to crash reporting.
  std::function<void(std::exception_ptr error, std::string stack, std::string reason)> recordError;
};

// One run: skips unless a user is signed in and the user has not hidden the location, else
// starts the update. A failure before the update starts is logged and reported, never thrown.
void runLocationTask(const LocationTaskServices& services);

// Runs the task every kLocationTaskPeriod on the current loop while the returned timer lives.
[[nodiscard]] toolkit::Timer startLocationTask(LocationTaskServices services);

}  // namespace app
