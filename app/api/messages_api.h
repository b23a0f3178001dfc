#pragma once

#include <string>

#include "api/conversations_api.h"
#include "backend/documents.h"
#include "backend/storage.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"

namespace app {

class UserModel;

// The two copies of each one-to-one chat ("Messages"/{owner}/{partner}) and the files of their
// image messages. Main thread only; `db`, `storage` and `userModel` must outlive the object.
class MessagesApi {
 public:
  MessagesApi(backend::Documents& db, backend::Storage& storage, UserModel& userModel);

  // Stores one message in the owner's copy, then the owner's summary. Fails when the message
  // write fails (the summary is then not written); a failed summary write does not fail it.
  toolkit::Future<void> saveMessage(std::string senderId, std::string imageLink, bool isRead,
                                    std::string partnerId, std::string ownerId,
                                    std::string messageText, std::string messageType,
                                    std::string partnerFullname, std::string partnerPhotoLink);

  // The signed-in user's copy of the chat with `partnerId`, oldest first, live.
  toolkit::Stream<backend::QuerySnapshot> getMessages(std::string partnerId);
  // The newest `count` (positive) messages of that copy, newest first, live; a message whose
  // server time has not arrived yet counts as the newest.
  toolkit::Stream<backend::QuerySnapshot> getLatestMessages(std::string partnerId, int count);

  // True when no "Users" document carries `userId` (e.g. the account was deleted).
  toolkit::Future<bool> isNotExist(std::string userId);

  // Deletes the signed-in user's copy of the chat and then their summary of it (the summary
  // removal is started, not awaited); isDoubleDel deletes the partner's copy too. An image file
  // goes with the last copy that shows it: it stays while the partner's remaining copy still
  // holds its message, whoever sent it. The partner's summary is never touched. Fails with the
  // first failed read or delete.
  toolkit::Future<void> deleteChat(std::string partnerId, bool isDoubleDel = false);

 private:
  backend::Documents* db_;
  backend::Storage* storage_;
  UserModel* userModel_;
  ConversationsApi conversations_;
};

}  // namespace app
