#pragma once

#include <string>

#include "backend/documents.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"

namespace app {

class UserModel;

// One user's summaries of their chats ("Connections"/{owner}/"Conversations"/{partner}).
// Main thread only; `db` and `userModel` must outlive the object.
class ConversationsApi {
 public:
  ConversationsApi(backend::Documents& db, UserModel& userModel);

  // Overwrites the owner's summary of the chat with `partnerId`. Never fails: a failed write is
  // logged and swallowed, so that the message it follows still counts as sent.
  toolkit::Future<void> saveConversation(bool isRead, std::string partnerId, std::string ownerId,
                                         std::string lastMessage, std::string messageType,
                                         std::string partnerFullname, std::string partnerPhotoLink);

  // Deletes the signed-in user's summary of `partnerId` and, with isDoubleDel, then the
  // partner's summary of the signed-in user. Fails with the first failed delete.
  toolkit::Future<void> deleteConversation(std::string partnerId, bool isDoubleDel = false);

  // The signed-in user's summaries, newest first, re-sent whole after each change.
  toolkit::Stream<backend::QuerySnapshot> getConversations();

 private:
  backend::Documents* db_;
  UserModel* userModel_;
};

}  // namespace app
