#pragma once

#include <memory>
#include <string>

#include "api/notifications_api.h"
#include "api/outcome_callback.h"
#include "api/page_request.h"
#include "backend/documents.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/future.h"

namespace app {

class UserModel;
class AppModel;

// Likes made by and aimed at the signed-in user ("Likes"), with the liked user's like counter
// and the like notification. Main thread only; `db`, `userModel` and `appModel` must outlive
// the object. Work it leaves running keeps its own handles, so dropping the object is safe.
class LikesApi {
 public:
  // How long like notifications pause after one was sent (per object).
  static constexpr toolkit::Duration kNotificationPause = std::chrono::seconds(60);

  LikesApi(backend::Documents& db, UserModel& userModel, AppModel& appModel, PushOptions push = {});

  // Likes `likedUserId`, or takes the like back when there is one. The callback gets true for a
  // new like and false for an unlike once that change is stored; the returned future completes
  // then too, and fails (callback not called) when the check or the write fails. The counter,
  // the notification and the push go on afterwards; their failures reach the uncaught-error
  // handler. Only the first like in each pause notifies.
  toolkit::Future<void> updateLikeUser(std::string likedUserId, std::string notificationText,
                                       OutcomeCallback callback, std::string deviceToken);

  // Deletes the own like of `otherUserId` without changing any counter; returns at once and
  // only logs failures.
  void deleteLike(std::string otherUserId);

  // 20 likes made by the signed-in user, newest first (or the 20 after page.userLastDoc).
  toolkit::Future<backend::QuerySnapshot> getLikedUsers(PageRequest page = {});
  // 20 likes aimed at the signed-in user, newest first (or the 20 after page.userLastDoc).
  toolkit::Future<backend::QuerySnapshot> getLikedMeUsers(PageRequest page = {});

  // Delete every like made by / aimed at the signed-in user; complete once all are deleted and
  // fail with the first failed read or delete (unawaited, the failure is uncaught).
  toolkit::Future<void> deleteLikedUsers();
  toolkit::Future<void> deleteLikedMeUsers();

 private:
  backend::Documents* db_;
  UserModel* userModel_;
  std::shared_ptr<NotificationsApi> notifications_;
  // Shared with the pause timer, which outlives the object when the screen closes early.
  std::shared_ptr<bool> notifyLikes_ = std::make_shared<bool>(true);
};

}  // namespace app
