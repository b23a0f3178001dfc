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
  static AppModel& instance();

  // The current record. Throws toolkit::Error(uninitialised) before the first setAppInfo.
  const AppInfo& appInfo() const;
  bool hasAppInfo() const { return appInfo_.has_value(); }
  // Replaces the record with the one built from `settings`, notifies the listeners and logs
  // the change (never the values). Throws toolkit::Error(typeError) like AppInfo::fromDocument,
  // keeping the previous record and notifying nobody.
  void setAppInfo(const backend::Map& settings);

 private:
  std::optional<AppInfo> appInfo_;
};

}  // namespace app
