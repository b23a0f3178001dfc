/*
 * Creates, lists and deletes mutual matches, each stored twice as
 * Connections/{owner}/Matches/{other} with a server timestamp. checkMatch runs after a like. It
 * reads the own side of the pair, looks for a like in the opposite direction and, when it finds
 * one, writes both sides one after the other before reporting. deleteMatch removes both sides and
 * lowers the other user's like counter.
 */
#include "api/matches_api.h"

#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"

namespace app {

namespace {

using api_support::checkedId;

// Both ids pass through checkedId, for the owner's side and the other user's side alike.
backend::DocumentReference matchOf(backend::Documents& db, const std::string& ownerId,
                                   const std::string& otherId) {
  return db.collection(collections::kConnections)
      .doc(checkedId(ownerId))
      .collection(collections::kMatches)
      .doc(checkedId(otherId));
}

backend::Map matchDocument() {
  // The server timestamp is the field getMatches sorts on, and each side gets its own.
  return backend::Map{{fields::kTimestamp, backend::FieldValue::serverTimestamp()}};
}

toolkit::Future<void> matchIfLikedBack(backend::Documents* db, OutcomeCallback callback,
                                       std::string ownId, std::string otherUserId) {
  bool likedBack = false;
  try {
    // Only the own side is read. If it exists, the check ends without a callback, whatever the
    // other side holds.
    const backend::DocumentSnapshot existing = co_await matchOf(*db, ownId, otherUserId).get();
    if (existing.exists()) co_return;
    // The return like: the liked user is the signed-in user and the liker is the other user, the
    // reverse of the like just made.
    const backend::QuerySnapshot returnLike = co_await db->collection(collections::kLikes)
                                                  .where(fields::kLikedUserId, ownId)
                                                  .where(fields::kLikedByUserId, otherUserId)
                                                  .get();
    likedBack = !returnLike.empty();
  } catch (...) {
    api_support::logError("checkMatch() -> error: ", std::current_exception());
    co_return;
  }
  // The writes sit outside the try block, so a failed write fails the returned future and skips
  // the callback instead of being logged.
  if (likedBack) {
    // Both sides are stored before the screen celebrates the match.
    co_await matchOf(*db, ownId, otherUserId).set(matchDocument());
    co_await matchOf(*db, otherUserId, ownId).set(matchDocument());
  }
  // Reached with false when no return like exists, or with true after both writes.
  if (callback.onOutcome) callback.onOutcome(likedBack);
}

toolkit::Future<void> deleteBothMatches(backend::DocumentReference own,
                                        backend::DocumentReference others) {
  co_await own.deleteDocument();
  co_await others.deleteDocument();
}

}  // namespace

MatchesApi::MatchesApi(backend::Documents& db, UserModel& userModel)
    : db_(&db), userModel_(&userModel) {}

toolkit::Future<void> MatchesApi::checkMatch(OutcomeCallback callback, std::string otherUserId) {
  std::string ownId;
  try {
    ownId = api_support::ownId(*userModel_);
  } catch (...) {
    api_support::logError("checkMatch() -> error: ", std::current_exception());
    // A failed own-id read is logged and returns a completed future with no callback, the same as
    // a failed read inside matchIfLikedBack.
    return toolkit::Future<void>::value();
  }
  return matchIfLikedBack(db_, std::move(callback), std::move(ownId), std::move(otherUserId));
}

toolkit::Future<void> MatchesApi::deleteMatch(std::string otherUserId) {
  try {
    const std::string ownId = api_support::ownId(*userModel_);
    backend::DocumentReference own = matchOf(*db_, ownId, otherUserId);
    backend::DocumentReference others = matchOf(*db_, otherUserId, ownId);
    // Not awaited; a failed counter update reaches the uncaught-error handler.
    api_support::updateUser(*userModel_, api_support::counterChange(fields::kUserTotalLikes, -1),
                            otherUserId);
    // The own side is deleted first. If that delete fails, the future fails and the other side's
    // delete is never attempted.
    return deleteBothMatches(std::move(own), std::move(others));
  } catch (...) {
    return toolkit::Future<void>::error(std::current_exception());
  }
}

toolkit::Future<backend::QuerySnapshot> MatchesApi::getMatches() {
  try {
    return db_->collection(collections::kConnections)
        .doc(checkedId(api_support::ownId(*userModel_)))
        .collection(collections::kMatches)
        .orderBy(fields::kTimestamp, /*descending=*/true)
        .get();
  } catch (...) {
    return toolkit::Future<backend::QuerySnapshot>::error(std::current_exception());
  }
}

}  // namespace app
