/*
 * Creates and removes likes in the Likes collection, keeps the liked user's like counter and sends
 * the like notification. updateLikeUser looks for an existing like of the same pair and either
 * deletes it or adds a new one. After a new like it starts a notification coroutine that shares
 * the notifyLikes_ flag through a shared_ptr, so the one-notification-per-pause rule holds across
 * calls and after the object is gone. Paging and bulk deletes query on the liker or the liked-user
 * field through the api_support helpers.
 */
#include "api/likes_api.h"

#include <optional>
#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/log_and_rethrow.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

using api_support::checkedId;
using api_support::logError;

// The debug-log prefixes of a failed like and unlike.
constexpr const char* kLikeError = "updateLikeUser() -> error: ";
constexpr const char* kUnlikeError = "deleteLike() -> error: ";

// Matches one pair only: the like the signed-in user made of likedUserId.
backend::Query ownLikeOf(backend::Documents& db, const std::string& ownId,
                         const std::string& likedUserId) {
  return db.collection(collections::kLikes)
      .where(fields::kLikedByUserId, ownId)
      .where(fields::kLikedUserId, likedUserId);
}

// Notifies the liked user unless a like of this object notified in the last pause; the pause
// starts once the push has been answered or failed. `notifyLikes` may outlive the LikesApi.
toolkit::Task notifyLike(std::shared_ptr<NotificationsApi> notifications,
                         std::shared_ptr<bool> notifyLikes, std::string likedUserId,
                         std::string text, std::string deviceToken, std::string ownId) {
  // The flag is cleared before the save and the push, so likes that arrive while the push is in
  // flight also skip. Example: a like at 0 s whose push is answered at 2 s blocks further
  // notifications until 62 s.
  if (!*notifyLikes) co_return;
  *notifyLikes = false;
  // The stored notification is started, not awaited; only the push is waited for before the pause.
  notifications->saveNotification(text, likedUserId, values::kNotificationLike);
  co_await notifications->sendPushNotification(text, ownId, values::kNotificationLike, deviceToken);
  // postPush logs failures instead of failing, and a missing server key returns a completed
  // future. Either way a failed push still reaches this pause and then restores the flag.
  co_await toolkit::Future<void>::delayed(LikesApi::kNotificationPause);
  *notifyLikes = true;
}

// Each step that decides the outcome goes through logAndRethrow. A failed check, delete or add is
// logged with its prefix and then fails the returned future before the callback runs.
toolkit::Future<void> toggleLike(backend::Documents* db, UserModel* userModel,
                                 std::shared_ptr<NotificationsApi> notifications,
                                 std::shared_ptr<bool> notifyLikes, std::string ownId,
                                 std::string likedUserId, std::string text,
                                 OutcomeCallback callback, std::string deviceToken) {
  toolkit::Future<std::optional<backend::DocumentSnapshot>> finding =
      api_support::firstMatch(ownLikeOf(*db, ownId, likedUserId));
  const std::optional<backend::DocumentSnapshot> existing =
      co_await toolkit::logAndRethrow(kLikeError, std::move(finding));

  if (existing) {
    // The delete is awaited before the callback, so false is reported only after the like is gone.
    toolkit::Future<void> deleting = existing->reference().deleteDocument();
    co_await toolkit::logAndRethrow(kUnlikeError, std::move(deleting));
    // The counter is not awaited; a failed update reaches the uncaught-error handler.
    api_support::updateUser(*userModel, api_support::counterChange(fields::kUserTotalLikes, -1),
                            likedUserId);
    if (callback.onOutcome) callback.onOutcome(false);
    toolkit::debugLog("unlike the user");
    co_return;
  }

  toolkit::Future<backend::DocumentReference> adding =
      db->collection(collections::kLikes)
          .add(api_support::relation(fields::kLikedUserId, likedUserId, fields::kLikedByUserId,
                                     ownId));
  // Awaited, so the callback's true, the counter rise and the notification all follow a stored
  // like.
  co_await toolkit::logAndRethrow(kLikeError, std::move(adding));
  // Both counter updates in this function go to the liked user's record, not to the signed-in
  // user's.
  api_support::updateUser(*userModel, api_support::counterChange(fields::kUserTotalLikes, 1),
                          likedUserId);
  if (callback.onOutcome) callback.onOutcome(true);
  toolkit::debugLog("updateLikeUser() -> success");
  // Started last because its arguments are moved away here. The unlike branch never notifies.
  notifyLike(std::move(notifications), std::move(notifyLikes), std::move(likedUserId),
             std::move(text), std::move(deviceToken), std::move(ownId));
}

// Unlike toggleLike, this changes no counter and calls no callback. A missing like completes
// quietly, and a failed read or delete is only logged.
toolkit::Task removeOwnLike(backend::Query ownLike) {
  std::exception_ptr failure;
  try {
    std::optional<backend::DocumentSnapshot> existing =
        co_await api_support::firstMatch(std::move(ownLike));
    if (existing) co_await existing->reference().deleteDocument();
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  logError(kUnlikeError, failure);
}

}  // namespace

// NotificationsApi is held through a shared_ptr so that notifyLike can keep it alive after this
// object is gone.
LikesApi::LikesApi(backend::Documents& db, UserModel& userModel, AppModel& appModel,
                   PushOptions push)
    : db_(&db),
      userModel_(&userModel),
      notifications_(std::make_shared<NotificationsApi>(db, userModel, appModel, std::move(push))) {
}

toolkit::Future<void> LikesApi::updateLikeUser(std::string likedUserId,
                                               std::string notificationText,
                                               OutcomeCallback callback, std::string deviceToken) {
  try {
    std::string ownId = api_support::ownId(*userModel_);
    // Called only for its check on the id. A throw here or from ownId is logged and returned as a
    // failed future before any read is made.
    checkedId(likedUserId);
    return toggleLike(db_, userModel_, notifications_, notifyLikes_, std::move(ownId),
                      std::move(likedUserId), std::move(notificationText), std::move(callback),
                      std::move(deviceToken));
  } catch (...) {
    logError(kLikeError, std::current_exception());
    return toolkit::Future<void>::error(std::current_exception());
  }
}

void LikesApi::deleteLike(std::string otherUserId) {
  try {
    removeOwnLike(ownLikeOf(*db_, api_support::ownId(*userModel_), otherUserId));
  } catch (...) {
    logError(kUnlikeError, std::current_exception());
  }
}

// Always a page of 20, whereas getDislikedUsers can also return the whole list.
toolkit::Future<backend::QuerySnapshot> LikesApi::getLikedUsers(PageRequest page) {
  try {
    return api_support::readPage(
        db_->collection(collections::kLikes)
            .where(fields::kLikedByUserId, api_support::ownId(*userModel_)),
        std::move(page), 20, "getLikedMeUsers() -> error: ");
  } catch (...) {
    return toolkit::Future<backend::QuerySnapshot>::error(std::current_exception());
  }
}

// Keyed on the liked-user field, so it lists the likes other users gave the signed-in user.
toolkit::Future<backend::QuerySnapshot> LikesApi::getLikedMeUsers(PageRequest page) {
  try {
    return api_support::readPage(db_->collection(collections::kLikes)
                                     .where(fields::kLikedUserId, api_support::ownId(*userModel_)),
                                 std::move(page), 20, "getLikedMeUsers() -> error: ");
  } catch (...) {
    return toolkit::Future<backend::QuerySnapshot>::error(std::current_exception());
  }
}

toolkit::Future<void> LikesApi::deleteLikedUsers() {
  return api_support::startedFuture([this] {
    return api_support::deleteAll(
        db_->collection(collections::kLikes)
            .where(fields::kLikedByUserId, api_support::ownId(*userModel_)),
        "deleteLikedUsers() -> deleted");
  });
}

toolkit::Future<void> LikesApi::deleteLikedMeUsers() {
  return api_support::startedFuture([this] {
    return api_support::deleteAll(db_->collection(collections::kLikes)
                                      .where(fields::kLikedUserId, api_support::ownId(*userModel_)),
                                  "deleteLikedMeUsers() -> deleted");
  });
}

}  // namespace app
