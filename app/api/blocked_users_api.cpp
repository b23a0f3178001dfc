/*
 * Stores and reads blocks in the blocked-users collection, one document per blocker/blocked pair,
 * found by a query on both id fields. The public methods resolve the signed-in user's id first, so
 * a missing user becomes a failed future. They then hand the db and user-model pointers and plain
 * ids to coroutines in the anonymous namespace. Blocking and unblocking look for the pair with
 * firstMatch before adding or deleting, and afterwards adjust the user's block counter through
 * updateUser. Filtering reads the user's own blocks once into a set of blocked ids.
 */
#include "api/blocked_users_api.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "toolkit/async/log_and_rethrow.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

using api_support::logError;
using toolkit::Future;

// The debug-log prefixes of a failed block and unblock.
constexpr const char* kBlockError = "blockUser() -> error: ";
constexpr const char* kUnblockError = "deleteblock() -> error: ";

// Matches documents where blockerId blocked blockedId; swapping the arguments asks the reverse
// question.
backend::Query blockOf(backend::Documents& db, const std::string& blockerId,
                       const std::string& blockedId) {
  return db.collection(collections::kBlockedUsers)
      .where(fields::kBlockedByUserId, blockerId)
      .where(fields::kBlockedUserId, blockedId);
}

// Null when the field is absent or not text, so callers skip such documents instead of throwing.
const std::string* textAt(const backend::DocumentSnapshot& doc, const char* field) {
  const backend::Value* value = doc.get(field);
  return value ? value->getIf<std::string>() : nullptr;
}

// The ids are held by value in the coroutine frame, so they stay valid across every co_await.
toolkit::Future<bool> addBlock(backend::Documents* db, UserModel* userModel, std::string ownId,
                               std::string userId) {
  Future<std::optional<backend::DocumentSnapshot>> finding =
      api_support::firstMatch(blockOf(*db, ownId, userId));
  // An existing pair ends the call with false, with no document added and no counter change.
  if (co_await toolkit::logAndRethrow(kBlockError, std::move(finding))) {
    toolkit::debugLog("blockUser() -> You already blocked this user");
    co_return false;
  }
  // Awaited, so that "blocked" is never reported (nor counted) for a block that was lost.
  Future<backend::DocumentReference> adding =
      db->collection(collections::kBlockedUsers)
          .add(api_support::relation(fields::kBlockedUserId, userId, fields::kBlockedByUserId,
                                     ownId));
  co_await toolkit::logAndRethrow(kBlockError, std::move(adding));
  // The returned future is dropped, so blockUser completes without waiting for the counter raise,
  // and a failure of that raise does not reach the caller.
  api_support::updateUser(*userModel, api_support::counterChange(fields::kUserTotalBlocked, 1),
                          ownId);
  toolkit::debugLog("blockUser() -> success");
  co_return true;
}

toolkit::Future<void> removeBlock(backend::Documents* db, UserModel* userModel, std::string ownId,
                                  std::string blockedUserId) {
  Future<std::optional<backend::DocumentSnapshot>> finding =
      api_support::firstMatch(blockOf(*db, ownId, blockedUserId));
  const std::optional<backend::DocumentSnapshot> existing =
      co_await toolkit::logAndRethrow(kUnblockError, std::move(finding));
  // A missing block completes normally and leaves the counter unchanged.
  if (!existing) {
    toolkit::debugLog("deleteblock() -> doc does not exists");
    co_return;
  }
  Future<void> deleting = existing->reference().deleteDocument();
  co_await toolkit::logAndRethrow(kUnblockError, std::move(deleting));
  // The counter is lowered only after the delete succeeded; like the raise, this update is not
  // awaited.
  api_support::updateUser(*userModel, api_support::counterChange(fields::kUserTotalBlocked, -1),
                          ownId);
  toolkit::debugLog("deleteblock() -> success");
}

toolkit::Future<bool> findBlock(backend::Query block) {
  Future<backend::QuerySnapshot> reading = block.get();
  const backend::QuerySnapshot found =
      co_await toolkit::logAndRethrow("isBlocked() -> error: ", std::move(reading));
  co_return !found.empty();
}

// A failed read is not logged here; it fails the returned future.
toolkit::Future<std::set<std::string>> idsBlockedIn(backend::Query ownBlocks) {
  const backend::QuerySnapshot blocks = co_await ownBlocks.get();
  std::set<std::string> blocked;
  for (const backend::DocumentSnapshot& block : blocks.docs()) {
    if (const std::string* id = textAt(block, fields::kBlockedUserId)) blocked.insert(*id);
  }
  co_return blocked;
}

toolkit::Future<std::vector<backend::DocumentSnapshot>> withoutBlocked(
    backend::Query ownBlocks, std::vector<backend::DocumentSnapshot> users) {
  const std::set<std::string> blocked = co_await idsBlockedIn(std::move(ownBlocks));
  // A user snapshot without a text user id is kept, since it cannot match any blocked id.
  std::erase_if(users, [&](const backend::DocumentSnapshot& user) {
    const std::string* id = textAt(user, fields::kUserId);
    return id && blocked.contains(*id);
  });
  co_return users;
}

}  // namespace

BlockedUsersApi::BlockedUsersApi(backend::Documents& db, UserModel& userModel)
    : db_(&db), userModel_(&userModel) {}

toolkit::Future<bool> BlockedUsersApi::blockUser(std::string userId) {
  try {
    // ownId throws synchronously while no user is held; that error is logged with the block prefix
    // and returned as a failed future.
    return addBlock(db_, userModel_, api_support::ownId(*userModel_), std::move(userId));
  } catch (...) {
    logError(kBlockError, std::current_exception());
    return toolkit::Future<bool>::error(std::current_exception());
  }
}

toolkit::Future<void> BlockedUsersApi::deleteBlockedUser(std::string blockedUserId) {
  try {
    return removeBlock(db_, userModel_, api_support::ownId(*userModel_), std::move(blockedUserId));
  } catch (...) {
    logError(kUnblockError, std::current_exception());
    return toolkit::Future<void>::error(std::current_exception());
  }
}

// Any two ids can be asked, not only the signed-in user's; findBlock logs a failed read and passes
// the failure on.
toolkit::Future<bool> BlockedUsersApi::isBlocked(std::string blockerId, std::string blockedId) {
  return findBlock(blockOf(*db_, blockerId, blockedId));
}

toolkit::Future<backend::QuerySnapshot> BlockedUsersApi::getblockedUsers(bool limitToPage,
                                                                         PageRequest page) {
  try {
    // limitToPage gives a page of 20; otherwise the limit is empty and every matching block is
    // read, still newest first.
    return api_support::readPage(
        db_->collection(collections::kBlockedUsers)
            .where(fields::kBlockedByUserId, api_support::ownId(*userModel_)),
        std::move(page), limitToPage ? std::optional<std::int64_t>(20) : std::nullopt,
        "getblockedUsers() -> error: ");
  } catch (...) {
    return toolkit::Future<backend::QuerySnapshot>::error(std::current_exception());
  }
}

toolkit::Future<std::vector<backend::DocumentSnapshot>> BlockedUsersApi::removeBlockedUsers(
    std::vector<backend::DocumentSnapshot> users) {
  try {
    return withoutBlocked(db_->collection(collections::kBlockedUsers)
                              .where(fields::kBlockedByUserId, api_support::ownId(*userModel_)),
                          std::move(users));
  } catch (...) {
    return toolkit::Future<std::vector<backend::DocumentSnapshot>>::error(std::current_exception());
  }
}

// This is the same query as removeBlockedUsers, so both see the same set of blocks.
toolkit::Future<std::set<std::string>> BlockedUsersApi::blockedUserIds() {
  try {
    return idsBlockedIn(db_->collection(collections::kBlockedUsers)
                            .where(fields::kBlockedByUserId, api_support::ownId(*userModel_)));
  } catch (...) {
    return toolkit::Future<std::set<std::string>>::error(std::current_exception());
  }
}

toolkit::Future<void> BlockedUsersApi::deleteBlockedUsers() {
  // startedFuture turns a throw from ownId into a failed future without a log line, unlike
  // blockUser.
  return api_support::startedFuture([this] {
    return api_support::deleteAll(
        db_->collection(collections::kBlockedUsers)
            .where(fields::kBlockedByUserId, api_support::ownId(*userModel_)),
        "deleteblockedUsers() -> success");
  });
}

}  // namespace app
