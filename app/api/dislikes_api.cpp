/*
 * Records and removes the signed-in user's dislikes of other users in the Dislikes collection, and
 * keeps that user's dislike counter in step. Each dislike is one document holding the disliker's
 * id and the disliked user's id, and is found again by matching both fields. dislikeUser and
 * deleteDislikedUser read the own id from the user model, start a coroutine that nobody awaits and
 * return at once, so their work goes on after the call. The listing and bulk-delete methods return
 * futures instead.
 */
#include "api/dislikes_api.h"

#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

using api_support::logError;

// Both conditions are needed, because the disliker field alone would match every dislike the user
// made. A new query is built on each call, so each read gets its own query.
backend::Query ownDislikeOf(backend::Documents& db, const std::string& ownId,
                            const std::string& otherUserId) {
  return db.collection(collections::kDislikes)
      .where(fields::kDislikedByUserId, ownId)
      .where(fields::kDislikedUserId, otherUserId);
}

// Not watched: failures reach the uncaught-error handler.
toolkit::Task addDislike(backend::Documents* db, UserModel* userModel, std::string ownId,
                         std::string otherUserId) {
  // The add is awaited first, so the counter rises only once the dislike document is stored. The
  // counter update itself is started and not awaited.
  co_await db->collection(collections::kDislikes)
      .add(api_support::relation(fields::kDislikedUserId, std::move(otherUserId),
                                 fields::kDislikedByUserId, ownId));
  api_support::updateUser(*userModel, api_support::counterChange(fields::kUserTotalDisliked, 1),
                          ownId);
}

// A missing document ends with a debug log and leaves the counter alone, so removing a dislike
// that is already gone does not lower the counter again.
toolkit::Task removeDislike(backend::Query ownDislike, UserModel* userModel, std::string ownId) {
  std::exception_ptr failure;
  try {
    std::optional<backend::DocumentSnapshot> existing =
        co_await api_support::firstMatch(std::move(ownDislike));
    if (!existing) {
      toolkit::debugLog("deleteDislike() -> doc does not exists");
      co_return;
    }
    // The delete comes before the decrement: if the delete throws, the handler below logs it and
    // the counter stays as it was.
    co_await existing->reference().deleteDocument();
    // An increment, not the held total minus one: the held record may be stale, and a plain
    // value would overwrite dislikes counted meanwhile by other clients.
    co_await api_support::updateUser(
        *userModel, api_support::counterChange(fields::kUserTotalDisliked, -1), ownId);
    toolkit::debugLog("deleteDislike() -> success");
    // Returning here skips the error log after the handler. That log runs only when the read, the
    // delete or the counter update threw.
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  logError("deleteDislike() -> error: ", failure);
}

// Reads once to choose the branch. The chosen work is started and not awaited, so the callback
// reports the choice rather than a stored result.
toolkit::Task toggleDislike(backend::Documents* db, UserModel* userModel, std::string ownId,
                            std::string otherUserId, OutcomeCallback callback) {
  std::optional<backend::DocumentSnapshot> existing;
  try {
    existing = co_await api_support::firstMatch(ownDislikeOf(*db, ownId, otherUserId));
  } catch (...) {
    logError("dislikeUser() -> error: ", std::current_exception());
    co_return;
  }
  if (existing) {
    // false is reported before the removal starts. removeDislike queries again, so a dislike
    // deleted in between is only logged as missing.
    if (callback.onOutcome) callback.onOutcome(false);
    removeDislike(ownDislikeOf(*db, ownId, otherUserId), userModel, ownId);
    toolkit::debugLog("You already disliked the user");
  } else {
    // The callback below fires right after the add is started, before the add is stored.
    addDislike(db, userModel, ownId, otherUserId);
    if (callback.onOutcome) callback.onOutcome(true);
    toolkit::debugLog("dislikeUser() -> success");
  }
}

}  // namespace

DislikesApi::DislikesApi(backend::Documents& db, UserModel& userModel)
    : db_(&db), userModel_(&userModel) {}

void DislikesApi::dislikeUser(std::string otherUserId, OutcomeCallback callback) {
  try {
    // The own id is read as an argument, before the coroutine is created, so a throw from that
    // read is caught and logged by this handler.
    toggleDislike(db_, userModel_, api_support::ownId(*userModel_), std::move(otherUserId),
                  std::move(callback));
  } catch (...) {
    logError("dislikeUser() -> error: ", std::current_exception());
  }
}

void DislikesApi::deleteDislikedUser(std::string otherUserId) {
  try {
    std::string ownId = api_support::ownId(*userModel_);
    removeDislike(ownDislikeOf(*db_, ownId, otherUserId), userModel_, ownId);
  } catch (...) {
    logError("deleteDislike() -> error: ", std::current_exception());
  }
}

toolkit::Future<backend::QuerySnapshot> DislikesApi::getDislikedUsers(bool limitToPage,
                                                                      PageRequest page) {
  try {
    // limitToPage asks for 20 documents; otherwise the limit is nullopt and the whole list is
    // read.
    return api_support::readPage(
        db_->collection(collections::kDislikes)
            .where(fields::kDislikedByUserId, api_support::ownId(*userModel_)),
        std::move(page), limitToPage ? std::optional<std::int64_t>(20) : std::nullopt,
        "getDislikedUsers() -> error: ");
  } catch (...) {
    return toolkit::Future<backend::QuerySnapshot>::error(std::current_exception());
  }
}

toolkit::Future<void> DislikesApi::deleteDislikedUsers() {
  return api_support::startedFuture([this] {
    return api_support::deleteAll(
        db_->collection(collections::kDislikes)
            .where(fields::kDislikedByUserId, api_support::ownId(*userModel_)),
        "deleteDislikedUsers() -> deleted");
  });
}

// Same deletion as above, but keyed on the disliked-user field, so it removes other users'
// dislikes aimed at the signed-in user.
toolkit::Future<void> DislikesApi::deleteDislikedMeUsers() {
  return api_support::startedFuture([this] {
    return api_support::deleteAll(
        db_->collection(collections::kDislikes)
            .where(fields::kDislikedUserId, api_support::ownId(*userModel_)),
        "deleteDislikedMeUsers() -> deleted");
  });
}

}  // namespace app
