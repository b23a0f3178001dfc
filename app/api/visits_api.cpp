/*
 * VisitsApi records profile visits, pages through the visits the signed-in user received and
 * deletes the ones they made, all in the "Visits" collection. A visit goes visitUserProfile, then
 * recordVisit, then addVisit. visitUserProfile reads the own id and drops self-visits. recordVisit
 * looks for an earlier visit of the same pair and, only when none exists, starts addVisit without
 * awaiting it. addVisit stores the relation, bumps the visited user's counter, saves a
 * notification and sends a push. The detached coroutines share the backend pointers and the
 * NotificationsApi that the constructor creates.
 */
#include "api/visits_api.h"

#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

// Not watched: failures of the add, the counter and the notification reach the uncaught-error
// handler; the push logs its own.
toolkit::Task addVisit(backend::Documents* db, UserModel* userModel,
                       std::shared_ptr<NotificationsApi> notifications, std::string ownId,
                       std::string visitedUserId, std::string text, std::string deviceToken) {
  // The add is awaited first, so the counter, the saved notification and the push follow only once
  // the relation document is stored; if the add throws, none of them run.
  co_await db->collection(collections::kVisits)
      .add(api_support::relation(fields::kVisitedUserId, visitedUserId, fields::kVisitedByUserId,
                                 ownId));
  // The counter of the visited user's document goes up by one, not the visitor's own counter.
  api_support::updateUser(*userModel, api_support::counterChange(fields::kUserTotalVisits, 1),
                          visitedUserId);
  notifications->saveNotification(text, visitedUserId, values::kNotificationVisit);
  // The push carries the visitor's ownId, while the saved notification is addressed by
  // visitedUserId; it goes to the device token the caller passed in.
  co_await notifications->sendPushNotification(text, ownId, values::kNotificationVisit,
                                               deviceToken);
}

// Every argument is taken by value, so the coroutine frame owns its strings after visitUserProfile
// has returned. The raw db and userModel pointers must still outlive the work.
toolkit::Future<void> recordVisit(backend::Documents* db, UserModel* userModel,
                                  std::shared_ptr<NotificationsApi> notifications,
                                  std::string ownId, std::string visitedUserId, std::string text,
                                  std::string deviceToken) {
  std::optional<backend::DocumentSnapshot> existing;
  try {
    // The query filters on both ids, so it matches only this visitor's visit of this profile. A
    // failed query is logged and ends the call without adding anything, so a failed check never
    // writes a duplicate.
    existing = co_await api_support::firstMatch(db->collection(collections::kVisits)
                                                    .where(fields::kVisitedByUserId, ownId)
                                                    .where(fields::kVisitedUserId, visitedUserId));
  } catch (...) {
    api_support::logError("visitUserProfile() -> error: ", std::current_exception());
    co_return;
  }
  // An earlier visit ends here, so the counter and the notification happen at most once per
  // visitor and profile.
  if (existing) {
    toolkit::debugLog("You already visited the user");
    co_return;
  }
  // The Task is not awaited, so the returned future completes once the add has started. The moved
  // strings become addVisit's own by-value copies.
  addVisit(db, userModel, std::move(notifications), std::move(ownId), std::move(visitedUserId),
           std::move(text), std::move(deviceToken));
  toolkit::debugLog("visitUserProfile() -> success");
}

}  // namespace

// The NotificationsApi is shared so that each detached addVisit holds a copy and keeps it alive,
// even if this VisitsApi is destroyed first.
VisitsApi::VisitsApi(backend::Documents& db, UserModel& userModel, AppModel& appModel,
                     PushOptions push)
    : db_(&db),
      userModel_(&userModel),
      notifications_(std::make_shared<NotificationsApi>(db, userModel, appModel, std::move(push))) {
}

toolkit::Future<void> VisitsApi::visitUserProfile(std::string notificationText,
                                                  std::string deviceToken,
                                                  std::string visitedUserId) {
  std::string ownId;
  try {
    // A failure to read the own id is logged and still gives a completed future, not a failed one.
    ownId = api_support::ownId(*userModel_);
  } catch (...) {
    api_support::logError("visitUserProfile() -> error: ", std::current_exception());
    return toolkit::Future<void>::value();
  }
  // For example, ownId "a" and visitedUserId "a" give an already-completed future, and nothing is
  // queried or written.
  if (visitedUserId == ownId) return toolkit::Future<void>::value();
  return recordVisit(db_, userModel_, notifications_, std::move(ownId), std::move(visitedUserId),
                     std::move(notificationText), std::move(deviceToken));
}

toolkit::Future<backend::QuerySnapshot> VisitsApi::getUserVisits(PageRequest page) {
  try {
    // This filters on visitedUserId equal to the own id, so it lists visits received, 20 per page.
    // The try turns a throwing ownId into a failed future, unlike visitUserProfile.
    return api_support::readPage(
        db_->collection(collections::kVisits)
            .where(fields::kVisitedUserId, api_support::ownId(*userModel_)),
        std::move(page), 20, "getUserVisits() -> error: ");
  } catch (...) {
    return toolkit::Future<backend::QuerySnapshot>::error(std::current_exception());
  }
}

toolkit::Future<void> VisitsApi::deleteVisitedUsers() {
  // The lambda captures this and reads db_ and the own id when startedFuture runs it, so the
  // object must still exist then. It filters on visitedByUserId, which means the visits the user
  // made.
  return api_support::startedFuture([this] {
    return api_support::deleteAll(
        db_->collection(collections::kVisits)
            .where(fields::kVisitedByUserId, api_support::ownId(*userModel_)),
        "deleteVisitedUsers() -> deleted");
  });
}

}  // namespace app
