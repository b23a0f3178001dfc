/*
 * Keeps one process-wide AppModel in a function-local static. Its AppInfo stays unset until
 * setAppInfo runs, and resetForTesting clears it again.
 */
#include "models/app_model.h"

#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

AppModel& AppModel::_appModel() {
  static AppModel model;
  return model;
}

AppModel& AppModel::instance() {
  return _appModel();
}

void AppModel::resetForTesting() {
  _appModel().appInfo_.reset();
}

const AppInfo& AppModel::appInfo() const {
  // Reading before setAppInfo throws an uninitialised error rather than returning defaults.
  if (!appInfo_) {
    throw toolkit::Error(toolkit::ErrorKind::uninitialised, "AppModel.appInfo has not been set");
  }
  return *appInfo_;
}

void AppModel::setAppInfo(const backend::Map& settings) {
  // If decoding throws, the previous AppInfo stays and listeners are not notified.
  appInfo_ = AppInfo::fromDocument(settings);
  notifyListeners();
  toolkit::debugLog("AppInfo object -> updated!");
}

}  // namespace app
