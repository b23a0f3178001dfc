#pragma once

#include <optional>

#include "backend/value.h"
#include "models/app_info.h"
#include "toolkit/shell/change_notifier.h"

namespace app {

// The one observable holder of the remote settings record, kept for the whole process (also
// across restarts of the root). Main thread only.
class AppModel : public toolkit::ChangeNotifier {
 public:
  // The single model, made on first use.
  static AppModel& instance();
  // Forgets the record of the single model, as at creation, so that every test starts from
  // the same state; listeners stay. Never called by the app.
  static void resetForTesting();

  // The current record. Throws toolkit::Error(uninitialised) before the first setAppInfo.
  const AppInfo& appInfo() const;
  bool hasAppInfo() const { return appInfo_.has_value(); }
  // Replaces the record with the one built from `settings`, notifies the listeners and logs
  // the change (never the values). Throws toolkit::Error(typeError) like AppInfo::fromDocument,
  // keeping the previous record and notifying nobody.
  void setAppInfo(const backend::Map& settings);

 private:
  // Holds the single instance; no other can be made.
  static AppModel& _appModel();
  AppModel() = default;
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  std::optional<AppInfo> appInfo_;
};

}  // namespace app
