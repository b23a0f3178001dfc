/*
 * Writes, deletes and streams per-user chat summaries at
 * Connections/{owner}/Conversations/{partner}. Their paths are built by summaryOf, which refuses
 * ids that cannot be one path segment. Saving goes through setSummary, which logs and swallows a
 * failed write. Deleting goes through deleteSummaries, which deletes the own summary before the
 * partner's.
 */
#include "api/conversations_api.h"

#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

using api_support::checkedId;

backend::DocumentReference summaryOf(backend::Documents& db, const std::string& ownerId,
                                     const std::string& partnerId) {
  return db.collection(collections::kConnections)
      .doc(checkedId(ownerId))
      .collection(collections::kConversations)
      .doc(checkedId(partnerId));
}

toolkit::Future<void> setSummary(backend::Documents* db, std::string ownerId, std::string partnerId,
                                 backend::Map summary) {
  // A failure is captured and logged after the try block, and the coroutine then completes without
  // error, so awaiting callers never see the write fail.
  std::exception_ptr failure;
  try {
    // summaryOf runs inside the try, so a bad owner or partner id is also logged and swallowed.
    co_await summaryOf(*db, ownerId, partnerId).set(std::move(summary));
    toolkit::debugLog("saveConversation() -> succes");
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  api_support::logError("saveConversation() -> error: ", failure);
}

toolkit::Future<void> deleteSummaries(backend::DocumentReference own,
                                      std::optional<backend::DocumentReference> partners) {
  // The deletes are awaited in order: a failed own delete throws before the partner's summary is
  // touched.
  co_await own.deleteDocument();
  if (partners) co_await partners->deleteDocument();
}

}  // namespace

ConversationsApi::ConversationsApi(backend::Documents& db, UserModel& userModel)
    : db_(&db), userModel_(&userModel) {}

toolkit::Future<void> ConversationsApi::saveConversation(
    bool isRead, std::string partnerId, std::string ownerId, std::string lastMessage,
    std::string messageType, std::string partnerFullname, std::string partnerPhotoLink) {
  // The summary describes the partner, not the owner, and carries the server's timestamp used for
  // newest-first listing.
  backend::Map summary{
      {fields::kUserId, partnerId},
      {fields::kUserPhotoLink, std::move(partnerPhotoLink)},
      {fields::kUserFullname, std::move(partnerFullname)},
      {fields::kMessageType, std::move(messageType)},
      {fields::kLastMessage, std::move(lastMessage)},
      {fields::kMessageRead, isRead},
      {fields::kTimestamp, backend::FieldValue::serverTimestamp()},
  };
  return setSummary(db_, std::move(ownerId), std::move(partnerId), std::move(summary));
}

toolkit::Future<void> ConversationsApi::deleteConversation(std::string partnerId,
                                                           bool isDoubleDel) {
  try {
    const std::string ownId = api_support::ownId(*userModel_);
    std::optional<backend::DocumentReference> partners;
    // The partner's summary has the keys the other way round: partnerId is the owner and ownId
    // names the document.
    if (isDoubleDel) partners = summaryOf(*db_, partnerId, ownId);
    return deleteSummaries(summaryOf(*db_, ownId, partnerId), std::move(partners));
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

toolkit::Stream<backend::QuerySnapshot> ConversationsApi::getConversations() {
  // A throw from ownId or checkedId escapes this call rather than arriving as a stream error.
  return db_->collection(collections::kConnections)
      .doc(checkedId(api_support::ownId(*userModel_)))
      .collection(collections::kConversations)
      .orderBy(fields::kTimestamp, /*descending=*/true)
      .snapshots();
}

}  // namespace app
