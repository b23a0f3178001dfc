/*
 * Runs the public country chat rooms: room documents created on first use, messages under each
 * room, per-user mutes and message reports. sendMessage checks the text locally first.
 * checkAndSend then reads the room's 10 newest messages for the rate check and the sender's mute
 * document, adding the message only when both pass. Both checks compare the injected WallClock
 * with server-set timestamps in milliseconds. The live list and the older pages share the same
 * newest-first order on creation time.
 */
#include "api/country_chat_api.h"

#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/foundation/text_utils.h"

namespace app {

namespace {

using api_support::checkedId;

// A room code that cannot be one path segment is refused, so every message path stays under its
// own room.
backend::CollectionReference roomMessages(backend::Documents& db, const std::string& roomCode) {
  return db.collection(collections::kCountryChatMessages)
      .doc(checkedId(roomCode))
      .collection(collections::kRoomMessages);
}

backend::Query newestFirst(backend::CollectionReference messages) {
  return messages.orderBy(fields::kCreatedAt, /*descending=*/true);
}

// The room code serves as both the room id and the country code.
backend::Map roomDocument(const std::string& roomCode, const std::string& countryName,
                          const std::string& roomName) {
  return backend::Map{
      {fields::kRoomId, roomCode},
      {fields::kCountryCode, roomCode},
      {fields::kCountryName, countryName},
      {fields::kRoomName, roomName},
      {fields::kIsActive, true},
      {fields::kCreatedAt, backend::FieldValue::serverTimestamp()},
      {fields::kUpdatedAt, backend::FieldValue::serverTimestamp()},
  };
}

backend::Map roomMessage(const std::string& roomCode, const std::string& senderId,
                         std::string senderName, std::string senderPhotoLink, std::string text) {
  return backend::Map{
      {fields::kRoomId, roomCode},
      {fields::kSenderUserId, senderId},
      {fields::kSenderName, std::move(senderName)},
      {fields::kSenderPhotoLink, std::move(senderPhotoLink)},
      {fields::kMessageText, std::move(text)},
      {fields::kStatus, values::kRoomMessageStatusActive},
      {fields::kCreatedAt, backend::FieldValue::serverTimestamp()},
  };
}

toolkit::Future<backend::DocumentSnapshot> findOrCreateRoom(backend::DocumentReference room,
                                                            std::string roomCode,
                                                            std::string countryName) {
  // An existing room is returned as read; only a missing one is written and then read back, so the
  // caller always gets a stored snapshot.
  backend::DocumentSnapshot existing = co_await room.get();
  if (existing.exists()) co_return existing;
  const std::string roomName = values::kRoomNamePrefix + countryName;
  co_await room.set(roomDocument(roomCode, countryName, roomName));
  toolkit::debugLog("getUserCountryRoom() -> created new room: " + roomName + " (" + roomCode +
                    ")");
  co_return co_await room.get();
}

toolkit::Future<bool> senderIsTooFast(backend::Query newestTen, std::string senderId,
                                      CountryChatApi::WallClock now) {
  const backend::QuerySnapshot newest = co_await newestTen.get();
  // Only the sender's newest message among the 10 counts: the loop returns at the first one it
  // finds, going newest first.
  for (const backend::DocumentSnapshot& message : newest.docs()) {
    const backend::Value* sender = message.get(fields::kSenderUserId);
    const std::string* senderText = sender ? sender->getIf<std::string>() : nullptr;
    if (!senderText || *senderText != senderId) continue;
    const backend::Value* createdAt = message.get(fields::kCreatedAt);
    // Not yet stamped by the server: the message cannot be dated, so it does not limit.
    if (!createdAt || createdAt->isNull()) co_return false;
    // For example now 10000 and createdAt 8000 give 2000 < 3000, so the sender is too fast; with
    // createdAt 7000 the gap is 3000 and the send passes.
    co_return now() - createdAt->asTimestamp().toMillis() < CountryChatApi::kRateWindowMillis;
  }
  co_return false;
}

toolkit::Future<bool> muteApplies(backend::DocumentReference mute, CountryChatApi::WallClock now) {
  const backend::DocumentSnapshot found = co_await mute.get();
  // No mute document means not muted.
  if (!found.exists()) co_return false;
  const backend::Value* until = found.get(fields::kMutedUntil);
  // A mute without an end (null, or no end written at all) holds for good.
  if (!until || until->isNull()) co_return true;
  // For example until 5000 and now 4000 means muted; once now reaches 5000 the mute has ended.
  co_return until->asTimestamp().toMillis() > now();
}

toolkit::Future<void> checkAndSend(backend::Documents* db, CountryChatApi::WallClock now,
                                   std::string roomCode, std::string text, std::string senderId,
                                   std::string senderName, std::string senderPhotoLink) {
  backend::CollectionReference messages = roomMessages(*db, roomCode);
  // The rate check comes before the mute check, so a muted user who sends fast gets the rate
  // refusal.
  if (co_await senderIsTooFast(newestFirst(messages).limit(10), senderId, now)) {
    throw CountryChatRefusal(kRoomRateLimited);
  }
  // The mute id joins sender and room, e.g. sender u1 in room FR gives u1_FR; checkedId refuses
  // the joined id when the sender id contains a '/'.
  backend::DocumentReference mute =
      db->collection(collections::kCountryChatMutes).doc(checkedId(senderId + "_" + roomCode));
  if (co_await muteApplies(mute, now)) throw CountryChatRefusal(kRoomMuted);
  co_await messages.add(roomMessage(roomCode, senderId, std::move(senderName),
                                    std::move(senderPhotoLink), std::move(text)));
  toolkit::debugLog("sendMessage() -> message sent by " + senderId + " in room " + roomCode);
}

toolkit::Future<void> fileReport(backend::CollectionReference reports, backend::Map report,
                                 std::string reporterUserId, std::string reportedUserId) {
  co_await reports.add(std::move(report));
  toolkit::debugLog("reportMessage() -> report filed by " + reporterUserId + " against " +
                    reportedUserId);
}

}  // namespace

// An empty WallClock is replaced by the backend's current time in milliseconds, so now_ is always
// callable.
CountryChatApi::CountryChatApi(backend::Documents& db, WallClock now)
    : db_(&db),
      now_(now ? std::move(now) : WallClock([] { return backend::Timestamp::now().toMillis(); })) {}

toolkit::Future<backend::DocumentSnapshot> CountryChatApi::getUserCountryRoom(
    std::string roomCode, std::string countryName) {
  try {
    // The global room has one name whatever country the caller fell back from.
    if (roomCode == values::kGlobalRoomCode) countryName = values::kGlobalCountryName;
    backend::DocumentReference room =
        db_->collection(collections::kCountryChatRooms).doc(checkedId(roomCode));
    // checkedId throws synchronously for a bad room code, and the catch turns that into a failed
    // future.
    return findOrCreateRoom(std::move(room), std::move(roomCode), std::move(countryName));
  } catch (...) {
    return toolkit::Future<backend::DocumentSnapshot>::error(std::current_exception());
  }
}

toolkit::Future<void> CountryChatApi::sendMessage(std::string roomCode, std::string messageText,
                                                  std::string senderId, std::string senderName,
                                                  std::string senderPhotoLink) {
  // The text is trimmed before the checks, so whitespace alone is refused as empty and the stored
  // text has no outer whitespace; these refusals fail before any read.
  std::string text = toolkit::trimWhitespace(messageText);
  if (text.empty()) return toolkit::Future<void>::error(CountryChatRefusal(kRoomMessageEmpty));
  // Length counts UTF-16 code units: 500 pass and 501 are refused, and a character outside the
  // basic plane counts as two.
  if (toolkit::utf16Length(text) > kMaxMessageLength) {
    return toolkit::Future<void>::error(CountryChatRefusal(kRoomMessageTooLong));
  }
  return checkAndSend(db_, now_, std::move(roomCode), std::move(text), std::move(senderId),
                      std::move(senderName), std::move(senderPhotoLink));
}

toolkit::Future<bool> CountryChatApi::isRateLimited(std::string senderId, std::string roomCode) {
  try {
    return senderIsTooFast(newestFirst(roomMessages(*db_, roomCode)).limit(10), std::move(senderId),
                           now_);
  } catch (...) {
    return toolkit::Future<bool>::error(std::current_exception());
  }
}

toolkit::Future<bool> CountryChatApi::isUserMuted(std::string userId, std::string roomCode) {
  try {
    // Here each id is checked on its own before joining, while checkAndSend checks only the joined
    // id.
    return muteApplies(db_->collection(collections::kCountryChatMutes)
                           .doc(checkedId(checkedId(userId) + "_" + checkedId(roomCode))),
                       now_);
  } catch (...) {
    return toolkit::Future<bool>::error(std::current_exception());
  }
}

toolkit::Stream<backend::QuerySnapshot> CountryChatApi::getMessages(std::string roomCode) {
  // A throw from checkedId escapes this call rather than arriving as a stream error.
  return newestFirst(roomMessages(*db_, roomCode)).limit(50).snapshots();
}

toolkit::Future<backend::QuerySnapshot> CountryChatApi::getOlderMessages(
    std::string roomCode, backend::DocumentSnapshot oldestShown) {
  try {
    // Continues the newest-first order after oldestShown, so successive calls walk back in time 30
    // messages at a time.
    return newestFirst(roomMessages(*db_, roomCode))
        .startAfterDocument(oldestShown)
        .limit(30)
        .get();
  } catch (...) {
    return toolkit::Future<backend::QuerySnapshot>::error(std::current_exception());
  }
}

toolkit::Future<void> CountryChatApi::reportMessage(std::string roomCode, std::string messageId,
                                                    std::string reportedUserId,
                                                    std::string reporterUserId) {
  // The ids are stored as field values, not path segments, so no checkedId is applied to them.
  backend::Map report{
      {fields::kRoomId, roomCode},
      {fields::kMessageId, messageId},
      {fields::kReporterUserId, reporterUserId},
      {fields::kReportedUserId, reportedUserId},
      {fields::kReason, values::kReportReason},
      {fields::kNotes, values::kReportNotes},
      {fields::kReportStatus, values::kReportStatusPending},
      {fields::kCreatedAt, backend::FieldValue::serverTimestamp()},
  };
  // The report is added under an id chosen by the backend; a failed add fails the returned future.
  return fileReport(db_->collection(collections::kCountryChatReports), std::move(report),
                    std::move(reporterUserId), std::move(reportedUserId));
}

}  // namespace app
