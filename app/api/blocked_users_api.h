#pragma once

#include <set>
#include <string>
#include <vector>

#include "api/page_request.h"
#include "backend/documents.h"
#include "toolkit/async/future.h"

namespace app {

class UserModel;

// Who blocks whom ("BlockedUsers", one document per ordered pair) and the signed-in user's
// block counter. Main thread only; `db` and `userModel` must outlive the object.
class BlockedUsersApi {
 public:
  BlockedUsersApi(backend::Documents& db, UserModel& userModel);

  // Blocks `userId`: true once the new block is stored, false when it already existed. Fails
  // with a failed check or add (then nothing is counted). The counter raise is not awaited.
  toolkit::Future<bool> blockUser(std::string userId);

  // Removes the block of `blockedUserId` and lowers the own counter; completes once the block
  // document is deleted (or was not there) and fails with a failed query or delete.
  toolkit::Future<void> deleteBlockedUser(std::string blockedUserId);

  // True when `blockerId` blocks `blockedId` (the direction matters).
  toolkit::Future<bool> isBlocked(std::string blockerId, std::string blockedId);

  // Blocks made by the signed-in user, newest first: 20 when limitToPage, else all; with
  // page.loadMore those after page.userLastDoc.
  toolkit::Future<backend::QuerySnapshot> getblockedUsers(bool limitToPage, PageRequest page = {});

  // `users` ("Users" snapshots) without every user the signed-in user blocks, order kept.
  // Blocks made by others against the signed-in user do not count.
  toolkit::Future<std::vector<backend::DocumentSnapshot>> removeBlockedUsers(
      std::vector<backend::DocumentSnapshot> users);
  // The ids of every user the signed-in user blocks (one read), for callers that filter
  // something other than whole user snapshots.
  toolkit::Future<std::set<std::string>> blockedUserIds();

  // Deletes every block made by the signed-in user; completes once all are deleted and fails
  // with the first failed read or delete (unawaited, the failure is uncaught).
  toolkit::Future<void> deleteBlockedUsers();

 private:
  backend::Documents* db_;
  UserModel* userModel_;
};

}  // namespace app
