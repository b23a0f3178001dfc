#pragma once

#include <string>

#include "api/outcome_callback.h"
#include "api/page_request.h"
#include "backend/documents.h"
#include "toolkit/async/future.h"

namespace app {

class UserModel;

// Dislikes made by the signed-in user ("Dislikes") and their own dislike counter. Main thread
// only; `db` and `userModel` must outlive the object.
class DislikesApi {
 public:
  DislikesApi(backend::Documents& db, UserModel& userModel);

  // Dislikes `otherUserId`, or removes the existing dislike. The callback gets true once the
  // new dislike is started, false when an existing one is being removed; returns at once.
  // A failed check is logged and the callback is not called; failed writes reach the
  // uncaught-error handler.
  void dislikeUser(std::string otherUserId, OutcomeCallback callback);

  // Removes the own dislike of `otherUserId` and lowers the own dislike counter by one; returns
  // at once and only logs failures.
  void deleteDislikedUser(std::string otherUserId);

  // Dislikes made by the signed-in user, newest first: 20 when limitToPage, else all of them;
  // with page.loadMore those after page.userLastDoc.
  toolkit::Future<backend::QuerySnapshot> getDislikedUsers(bool limitToPage, PageRequest page = {});

  // Delete every dislike made by / aimed at the signed-in user; complete once all are deleted
  // and fail with the first failed read or delete (unawaited, the failure is uncaught).
  toolkit::Future<void> deleteDislikedUsers();
  toolkit::Future<void> deleteDislikedMeUsers();

 private:
  backend::Documents* db_;
  UserModel* userModel_;
};

}  // namespace app
