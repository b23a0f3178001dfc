#include "api/messages_api.h"

#include <set>
#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"

namespace app {

namespace {

using api_support::checkedId;

backend::CollectionReference chatCopy(backend::Documents& db, const std::string& ownerId,
                                      const std::string& partnerId) {
  return db.collection(collections::kMessages)
      .doc(checkedId(ownerId))
      .collection(checkedId(partnerId));
}

std::string textField(const backend::DocumentSnapshot& doc, const char* field) {
  const backend::Value* value = doc.get(field);
  const std::string* text = value ? value->getIf<std::string>() : nullptr;
  return text ? *text : std::string();
}

// The image link of an image message, or "" for any other.
std::string imageLink(const backend::DocumentSnapshot& message) {
  if (textField(message, fields::kMessageType) != values::kMessageTypeImage) return {};
  return textField(message, fields::kMessageImgLink);
}

// Deletes every message of one copy. The image files no other copy still shows go first, each
// before its message, so that no stored message is left pointing at a deleted file; `gone`
// collects the links already deleted.
toolkit::Future<void> deleteCopy(backend::QuerySnapshot messages, backend::Storage* storage,
                                 std::set<std::string> shown, std::set<std::string>* gone) {
  for (const backend::DocumentSnapshot& message : messages.docs()) {
    const std::string link = imageLink(message);
    if (!link.empty() && !shown.contains(link) && gone->insert(link).second) {
      co_await storage->refFromUrl(link).deleteObject();
    }
    co_await message.reference().deleteDocument();
  }
}

toolkit::Future<void> deleteBothSides(backend::Documents* db, backend::Storage* storage,
                                      ConversationsApi conversations, std::string ownId,
                                      std::string partnerId, bool isDoubleDel) {
  // Each image sits in both copies under one link. A file goes with the last copy that shows
  // it: a one-sided delete keeps what the partner's copy still holds (and deletes the rest,
  // when the partner has already deleted theirs); a double delete leaves no copy at all.
  const backend::CollectionReference ownCopy = chatCopy(*db, ownId, partnerId);
  const backend::CollectionReference partnersCopy = chatCopy(*db, partnerId, ownId);
  backend::QuerySnapshot own = co_await ownCopy.get();
  backend::QuerySnapshot partners = co_await partnersCopy.get();
  std::set<std::string> shownElsewhere;
  if (!isDoubleDel) {
    for (const backend::DocumentSnapshot& message : partners.docs()) {
      if (std::string link = imageLink(message); !link.empty()) shownElsewhere.insert(link);
    }
  }
  std::set<std::string> gone;
  co_await deleteCopy(std::move(own), storage, std::move(shownElsewhere), &gone);
  if (isDoubleDel) {
    std::set<std::string> noneShown;
    co_await deleteCopy(std::move(partners), storage, std::move(noneShown), &gone);
  }
  // Not awaited: a failure here reaches the uncaught-error handler.
  conversations.deleteConversation(partnerId);
}

toolkit::Future<void> storeMessage(backend::DocumentReference message, backend::Map data,
                                   ConversationsApi conversations, bool isRead,
                                   std::string partnerId, std::string ownerId,
                                   std::string lastMessage, std::string messageType,
                                   std::string partnerFullname, std::string partnerPhotoLink) {
  co_await message.set(std::move(data));
  co_await conversations.saveConversation(isRead, std::move(partnerId), std::move(ownerId),
                                          std::move(lastMessage), std::move(messageType),
                                          std::move(partnerFullname), std::move(partnerPhotoLink));
}

}  // namespace

MessagesApi::MessagesApi(backend::Documents& db, backend::Storage& storage, UserModel& userModel)
    : db_(&db), storage_(&storage), userModel_(&userModel), conversations_(db, userModel) {}

toolkit::Future<void> MessagesApi::saveMessage(std::string senderId, std::string imageLink,
                                               bool isRead, std::string partnerId,
                                               std::string ownerId, std::string messageText,
                                               std::string messageType, std::string partnerFullname,
                                               std::string partnerPhotoLink) {
  try {
    // A message is either a text or an image, never both.
    if (messageType == values::kMessageTypeImage) {
      messageText.clear();
    } else {
      imageLink.clear();
    }
    backend::DocumentReference message = chatCopy(*db_, ownerId, partnerId).doc();
    backend::Map data{
        {fields::kUserId, std::move(senderId)},
        {fields::kMessageType, messageType},
        {fields::kMessageText, messageText},
        {fields::kMessageImgLink, std::move(imageLink)},
        {fields::kTimestamp, backend::FieldValue::serverTimestamp()},
    };
    return storeMessage(std::move(message), std::move(data), conversations_, isRead,
                        std::move(partnerId), std::move(ownerId), std::move(messageText),
                        std::move(messageType), std::move(partnerFullname),
                        std::move(partnerPhotoLink));
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

toolkit::Stream<backend::QuerySnapshot> MessagesApi::getMessages(std::string partnerId) {
  return chatCopy(*db_, api_support::ownId(*userModel_), partnerId)
      .orderBy(fields::kTimestamp)
      .snapshots();
}

toolkit::Stream<backend::QuerySnapshot> MessagesApi::getLatestMessages(std::string partnerId,
                                                                       int count) {
  return chatCopy(*db_, api_support::ownId(*userModel_), partnerId)
      .orderBy(fields::kTimestamp, true)
      .limit(count)
      .snapshots();
}

toolkit::Future<bool> MessagesApi::isNotExist(std::string userId) {
  return db_->collection(collections::kUsers)
      .where(fields::kUserId, std::move(userId))
      .get()
      .then([](const backend::QuerySnapshot& found) { return found.empty(); });
}

toolkit::Future<void> MessagesApi::deleteChat(std::string partnerId, bool isDoubleDel) {
  try {
    return deleteBothSides(db_, storage_, conversations_, api_support::ownId(*userModel_),
                           std::move(partnerId), isDoubleDel);
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

}  // namespace app
