// The data-access classes while no user is held (a launch whose saved login was never found,
// a screen left over after the user went): every operation meets the missing user in one
// place. Those with a future fail it; those that return nothing report to the uncaught-error
// handler, as their other failures do; the notification stream delivers the error. None throws
// at the call.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "api/blocked_users_api.h"
#include "api/dislikes_api.h"
#include "api/likes_api.h"
#include "api/notifications_api.h"
#include "api/points_api.h"
#include "api/users_api.h"
#include "api/visits_api.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "tests/support/backend_fixture.h"
#include "toolkit/async/error.h"

namespace app {
namespace {

using testing::TestBackend;

// Push options whose endpoint is a loopback address, so the classes that take push options can be
// built without reaching any outside server.
PushOptions nowhere() {
  return PushOptions{.endpoint = "http://127.0.0.1:9/"};
}

// Builds each data-access class against the shared UserModel singleton while it holds no user;
// these members are built before SetUp runs, so building them must not need a user either.
class NoUserTest : public testing::BackendTest {
 protected:
  void SetUp() override {
    // Stores "Users/someone" so the store is not empty: it is the page the paging calls receive
    // and the receiver passed to saveNotification.
    backend.addUser("someone");
    // Precondition for every case here: if a user is still held, the test body is skipped instead
    // of checking the wrong state.
    ASSERT_FALSE(UserModel::instance().hasUser());
  }
  UsersApi users{backend.db, UserModel::instance()};
  PointsApi points{backend.db, UserModel::instance()};
  NotificationsApi notifications{backend.db, UserModel::instance(), AppModel::instance(),
                                 nowhere()};
  LikesApi likes{backend.db, UserModel::instance(), AppModel::instance(), nowhere()};
  DislikesApi dislikes{backend.db, UserModel::instance()};
  VisitsApi visits{backend.db, UserModel::instance(), AppModel::instance(), nowhere()};
  BlockedUsersApi blocked{backend.db, UserModel::instance()};
};

// The error a future fails with, as its kind; `unexpected` when it succeeds.
template <class T>
toolkit::ErrorKind failureKind(TestBackend& backend, toolkit::Future<T> future) {
  // awaitError waits for the future to settle and returns its exception; errorKindOf turns that
  // into a kind to compare.
  return toolkit::errorKindOf(backend.awaitError(std::move(future)));
}

TEST_F(NoUserTest, OperationsWithAFutureFailIt) {
  // A real snapshot of the stored user, passed as the page to the next-page calls and to filter so
  // they get a valid page argument.
  const UsersApi::Documents page{backend.snapshot("Users/someone")};
  struct Case {
    const char* name;
    std::function<toolkit::ErrorKind()> run;
  };
  // Each call is wrapped in a lambda so the loop can run it under EXPECT_NO_THROW and report it by
  // name.
  const std::vector<Case> cases{
      {"getCurrentUsers", [&] { return failureKind(backend, users.getCurrentUsers()); }},
      {"getAscUsers", [&] { return failureKind(backend, users.getAscUsers()); }},
      {"getDescUsers", [&] { return failureKind(backend, users.getDescUsers()); }},
      {"getAscUsersNext", [&] { return failureKind(backend, users.getAscUsersNext(page)); }},
      {"getDescUsersNext", [&] { return failureKind(backend, users.getDescUsersNext(page)); }},
      {"countUsers", [&] { return failureKind(backend, users.countUsers()); }},
      {"filter", [&] { return failureKind(backend, users.filter({}, page)); }},
      {"getTotalPoints", [&] { return failureKind(backend, points.getTotalPoints()); }},
      {"deletePoints", [&] { return failureKind(backend, points.deletePoints()); }},
      {"deleteUserNotifications",
       [&] { return failureKind(backend, notifications.deleteUserNotifications()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at the zero kind so that if run throws, the comparison below still runs and fails
    // instead of reading an unset value.
    toolkit::ErrorKind kind{};
    EXPECT_NO_THROW(kind = c.run());
    EXPECT_EQ(kind, toolkit::ErrorKind::uninitialised);
  }
  // A failure carried by the future must not also reach the uncaught-error handler.
  EXPECT_TRUE(backend.uncaughtErrors().empty());
}

TEST_F(NoUserTest, TheNotificationStreamDeliversTheErrorAndEnds) {
  std::vector<toolkit::ErrorKind> errors;
  bool done = false;
  toolkit::StreamSubscription subscription;
  // listen must return normally; the error comes later through onError, not as an exception here.
  EXPECT_NO_THROW(
      subscription = notifications.getNotifications().listen(
          {.onError = [&](std::exception_ptr e) { errors.push_back(toolkit::errorKindOf(e)); },
           .onDone = [&] { done = true; }}));
  // Pumps until onDone has run, so the stream must close after delivering its error; false if it
  // never closes.
  EXPECT_TRUE(backend.pumpUntil([&] { return done; }));
  // Exactly one error, and of the uninitialised kind.
  EXPECT_THAT(errors, ::testing::ElementsAre(toolkit::ErrorKind::uninitialised));
}

TEST_F(NoUserTest, OperationsWithoutAFutureReportToTheUncaughtHandler) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases{
      {"saveNotification", [&] { notifications.saveNotification("text", "someone", "like"); }},
      {"deleteUserSentNotifications", [&] { notifications.deleteUserSentNotifications(); }},
      {"deleteLikedUsers", [&] { likes.deleteLikedUsers(); }},
      {"deleteLikedMeUsers", [&] { likes.deleteLikedMeUsers(); }},
      {"deleteDislikedUsers", [&] { dislikes.deleteDislikedUsers(); }},
      {"deleteDislikedMeUsers", [&] { dislikes.deleteDislikedMeUsers(); }},
      {"deleteVisitedUsers", [&] { visits.deleteVisitedUsers(); }},
      {"deleteBlockedUsers", [&] { blocked.deleteBlockedUsers(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before each case so the count below belongs to this call alone.
    backend.clearUncaughtErrors();
    EXPECT_NO_THROW(c.run());
    // These calls return nothing, so their asynchronous work is run to its end before the
    // handler's list is read.
    backend.settle();
    // ASSERT, so front() below is never read on an empty list; each call must report exactly once.
    ASSERT_EQ(backend.uncaughtErrors().size(), 1u);
    EXPECT_EQ(toolkit::errorKindOf(backend.uncaughtErrors().front()),
              toolkit::ErrorKind::uninitialised);
  }
  // Leaves the handler's list empty so later checks do not see these expected failures.
  backend.clearUncaughtErrors();
}

}  // namespace
}  // namespace app
