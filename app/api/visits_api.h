#pragma once

#include <memory>
#include <string>

#include "api/notifications_api.h"
#include "api/page_request.h"
#include "backend/documents.h"
#include "toolkit/async/future.h"

namespace app {

class UserModel;
class AppModel;

// Profile visits ("Visits"): each visitor is recorded and counted once per profile, and the
// visited user is notified of a first visit. Main thread only; `db`, `userModel` and
// `appModel` must outlive the object.
class VisitsApi {
 public:
  VisitsApi(backend::Documents& db, UserModel& userModel, AppModel& appModel,
            PushOptions push = {});

  // Records the signed-in user's first visit of `visitedUserId` and notifies that user; repeated
  // visits and visits of the own profile do nothing. Completes once the check has answered and
  // the visit was started; a failed check is logged and the future still completes. Failures
  // of the work that follows reach the uncaught-error handler.
  toolkit::Future<void> visitUserProfile(std::string notificationText, std::string deviceToken,
                                         std::string visitedUserId);

  // 20 visits of the signed-in user's profile, newest first (or the 20 after userLastDoc).
  toolkit::Future<backend::QuerySnapshot> getUserVisits(PageRequest page = {});

  // Deletes every visit the signed-in user made; completes once all are deleted and fails with
  // the first failed read or delete (unawaited, the failure is uncaught).
  toolkit::Future<void> deleteVisitedUsers();

 private:
  backend::Documents* db_;
  UserModel* userModel_;
  std::shared_ptr<NotificationsApi> notifications_;
};

}  // namespace app
