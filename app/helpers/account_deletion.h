#pragma once

// Deleting the signed-in user's account on the client, one backend operation after another:
// the profile and gallery files, the matches, the conversations and chats (both sides, with
// their image files), the likes and dislikes given and received, the visits made, the
// notifications received and sent, the blocks made and the referral points, and last the user
// document itself. The authentication account is only signed out afterwards, by the caller.

#include "backend/documents.h"
#include "backend/storage.h"
#include "toolkit/async/future.h"

namespace app {

class AppModel;
class UserModel;

// The clients a deletion runs on; each must outlive the deletion.
struct AccountDeletionClients {
  backend::Documents& db;
  backend::Storage& storage;
  UserModel& userModel;
  AppModel& appModel;
};

// Deletes everything of the user held when it starts, in the order above, and completes once
// the last step has returned. Never fails: a failing step (or one file or record of it) is
// reported to crash reporting with its reason ("delete_account_<step>") and the next one runs,
// so one missing file or refused write never keeps the rest, and the user document goes last
// whatever came before. The records other users made against the user (their visits and
// blocks), the referral document itself and the country rooms' records stay. Main thread only;
// needs a held user (otherwise it only reports that and deletes nothing).
toolkit::Future<void> deleteUserAccount(AccountDeletionClients clients);

}  // namespace app
