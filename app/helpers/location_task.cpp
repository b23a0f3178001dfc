/*
 * Runs one refresh of the stored location and schedules it to repeat. Each run checks sign-in,
 * reads the held user's settings, and skips when the hide flag is true. Otherwise it starts the
 * update with callbacks that only log the outcome.
 */
#include "helpers/location_task.h"

#include "backend/crash.h"
#include "constants/fields.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

void runLocationTask(const LocationTaskServices& services) {
  using toolkit::debugLog;
  if (!services.isAuthenticated()) {
    debugLog("Update location timer skipped \u2014 user not authenticated.");
    return;
  }
  try {
    debugLog("Update location timer fired!");
    const std::optional<backend::Map> settings = services.heldUserSettings();
    // The flag counts only when present and set to the boolean true. A missing value or one of
    // another type leaves updates on.
    const backend::Value* hide = settings ? settings->find(fields::kUserHideLocation) : nullptr;
    if (hide != nullptr && hide->is<bool>() && hide->asBool()) {
      debugLog("User has hidden location, skipping update.");
      return;
    }
    services.startLocationUpdate([] { debugLog("Update location failed!"); },
                                 [] { debugLog("Update location success!"); });
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    debugLog("Update location Timer failed! " + toolkit::describeException(error));
    services.recordError(error, backend::CrashReporter::currentStack(), "update_location_timer");
  }
}

toolkit::Timer startLocationTask(LocationTaskServices services) {
  // The services are moved into the timer's closure once. Each firing lends them to
  // runLocationTask by const reference.
  return toolkit::Timer::periodic(kLocationTaskPeriod,
                                  [services = std::move(services)] { runLocationTask(services); });
}

}  // namespace app
