// Likes, dislikes and visits against a temporary backend: toggles, counters, the like
// notification pause on the fake clock, pages and the bulk deletes of account deletion.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "api/dislikes_api.h"
#include "api/likes_api.h"
#include "api/visits_api.h"
#include "backend/errors.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "support/backend_fixture.h"
#include "tests/gated_documents.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

// Pushes go to a port nobody listens on: each send fails at once and is only logged.
std::string refusedUrl() {
  // Binding to port 0 on loopback lets the system pick a free port. The port is read back and the
  // socket closed, so nothing listens there and connections to it are refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/fcm/send";
}

class RelationsTest : public testing::BackendTest {
 public:
  // The case tables below act on the fixture from lambdas.
  using testing::BackendTest::backend;

  // Each test starts with a server key in the app info, "me" signed in, and "you" as an existing
  // target user.
  RelationsTest() {
    AppModel::instance().setAppInfo({{fields::kFirebaseServerKey, "key"}});
    backend.signIn("me");
    backend.addUser("you");
  }

  // Every API built by the fixture sends its pushes to the same refused endpoint.
  PushOptions push() { return PushOptions{.endpoint = endpoint_}; }
  LikesApi likes() {
    return LikesApi(backend.db, UserModel::instance(), AppModel::instance(), push());
  }

  std::optional<std::int64_t> counter(const std::string& user, const char* field) {
    return backend.integerField(std::string(collections::kUsers) + "/" + user, field);
  }
  std::size_t count(const char* collection) { return backend.idsIn(collection).size(); }

  // Likes and waits for the like, its counter and (when one is sent) its push to finish.
  bool like(LikesApi& api, toolkit::DebugLogCapture& log) {
    std::optional<bool> outcome;
    // Counting failed-push lines before the call lets the wait below look for this call's push,
    // not an earlier one.
    const std::size_t pushesBefore = pushes(log);
    backend.await(
        api.updateLikeUser("you", "Ann, liked", {[&](bool liked) { outcome = liked; }}, "token"));
    backend.settle();
    // A like that notified starts its pause only once the push failed; wait for that.
    if (outcome == true && notifiedSince_ < count(collections::kNotifications)) {
      // notifiedSince_ holds the notification count already waited for, so a like that adds no
      // notification does not wait for a push.
      notifiedSince_ = count(collections::kNotifications);
      EXPECT_TRUE(backend.pumpUntil([&] { return pushes(log) > pushesBefore; }));
    }
    // value() throws if the toggle callback never reported, which fails the test.
    return outcome.value();
  }
  static std::size_t pushes(toolkit::DebugLogCapture& log) {
    std::size_t n = 0;
    // Each failed push logs one line with this prefix. Adding the bool counts the matching lines.
    for (const auto& line : log.lines())
      n += line.starts_with("sendPushNotification() -> error: ");
    return n;
  }

  std::string endpoint_ = refusedUrl();
  std::size_t notifiedSince_ = 0;
};

TEST_F(RelationsTest, LikeNotificationsPauseForOneMinutePerObject) {
  toolkit::DebugLogCapture log(false);
  LikesApi api = likes();

  // Each call toggles: like, unlike, like. So one like document remains and the counter ends at 1.
  EXPECT_TRUE(like(api, log));
  EXPECT_FALSE(like(api, log));
  EXPECT_TRUE(like(api, log));
  // Both likes were stored and counted; only the first notified.
  EXPECT_EQ(count(collections::kLikes), 1u);
  EXPECT_THAT(counter("you", fields::kUserTotalLikes), Optional(1));
  EXPECT_EQ(count(collections::kNotifications), 1u);

  // A newly opened profile has its own pause.
  LikesApi other = likes();
  // The existing like makes this object's first call an unlike, and its re-like then sends the
  // second notification.
  EXPECT_FALSE(like(other, log));
  EXPECT_TRUE(like(other, log));
  EXPECT_EQ(count(collections::kNotifications), 2u);

  // One second short of the pause the first object is still quiet; at the pause it notifies.
  backend.advance(std::chrono::seconds(59));
  EXPECT_FALSE(like(api, log));
  EXPECT_TRUE(like(api, log));
  EXPECT_EQ(count(collections::kNotifications), 2u);
  backend.advance(std::chrono::seconds(1));
  EXPECT_FALSE(like(api, log));
  EXPECT_TRUE(like(api, log));
  EXPECT_EQ(count(collections::kNotifications), 3u);
  // Neither the pause timers nor the failed pushes may end up in the uncaught handler.
  EXPECT_THAT(backend.uncaughtErrors(), IsEmpty());
}

TEST_F(RelationsTest, ThePauseOutlivesTheObjectThatStartedIt) {
  toolkit::DebugLogCapture log(false);
  {
    LikesApi api = likes();
    like(api, log);
  }
  // The pause is still pending when the object is destroyed at the end of the block. Running the
  // clock past the minute must not raise an uncaught error.
  backend.advance(std::chrono::seconds(61));
  EXPECT_THAT(backend.uncaughtErrors(), IsEmpty());
}

TEST_F(RelationsTest, CountersFollowEachAction) {
  struct Case {
    const char* name;
    std::function<void(RelationsTest&)> act;
    const char* user;
    const char* field;
    std::optional<std::int64_t> expected;
  };
  // The cases share one like path, written directly to model a like that was stored without its
  // counter being raised.
  const std::string like = std::string(collections::kLikes) + "/l1";
  const std::vector<Case> cases{
      {"new like raises the target",
       [](RelationsTest& t) {
         LikesApi api = t.likes();
         t.backend.await(api.updateLikeUser("you", "x", {}, ""));
       },
       "you", fields::kUserTotalLikes, 1},
      {"unlike of a never counted like goes to -1",
       [like](RelationsTest& t) {
         t.backend.write(like, {{"liked_user_id", "you"}, {"liked_by_user_id", "me"}});
         LikesApi api = t.likes();
         t.backend.await(api.updateLikeUser("you", "x", {}, ""));
       },
       "you", fields::kUserTotalLikes, -1},
      {"deleteLike leaves the counter",
       [like](RelationsTest& t) {
         t.backend.write(like, {{"liked_user_id", "you"}, {"liked_by_user_id", "me"}});
         t.likes().deleteLike("you");
       },
       "you", fields::kUserTotalLikes, std::nullopt},
      {"new dislike raises the own counter",
       [](RelationsTest& t) {
         DislikesApi(t.backend.db, UserModel::instance()).dislikeUser("you", {});
       },
       "me", fields::kUserTotalDisliked, 1},
      {"removed dislike lowers the stored counter, whatever the held record says",
       [](RelationsTest& t) {
         // The stored counter is set to 7 while UserModel's held record is untouched. The removal
         // lowers the stored value to 6.
         t.backend.await(t.backend.db.doc("Users/me").update({{"user_total_disliked", 7}}));
         t.backend.write("Dislikes/d1",
                         {{"disliked_user_id", "you"}, {"disliked_by_user_id", "me"}});
         DislikesApi(t.backend.db, UserModel::instance()).deleteDislikedUser("you");
       },
       "me", fields::kUserTotalDisliked, 6},
      {"first visit raises the target",
       [](RelationsTest& t) {
         VisitsApi api(t.backend.db, UserModel::instance(), AppModel::instance(), t.push());
         t.backend.await(api.visitUserProfile("x", "", "you"));
       },
       "you", fields::kUserTotalVisits, 1},
      {"repeated visit counts once",
       [](RelationsTest& t) {
         VisitsApi api(t.backend.db, UserModel::instance(), AppModel::instance(), t.push());
         t.backend.await(api.visitUserProfile("x", "", "you"));
         t.backend.settle();
         t.backend.await(api.visitUserProfile("x", "", "you"));
       },
       "you", fields::kUserTotalVisits, 1},
      {"own profile is not visited",
       [](RelationsTest& t) {
         VisitsApi api(t.backend.db, UserModel::instance(), AppModel::instance(), t.push());
         t.backend.await(api.visitUserProfile("x", "", "me"));
       },
       "me", fields::kUserTotalVisits, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no likes, dislikes or visits. Re-adding both users gives documents
    // without counters, which the nullopt expected after the -1 case relies on.
    for (const char* collection :
         {collections::kLikes, collections::kDislikes, collections::kVisits})
      for (const std::string& id : backend.idsIn(collection))
        backend.await(backend.db.doc(std::string(collection) + "/" + id).deleteDocument());
    backend.addUser("me");
    backend.addUser("you");
    c.act(*this);
    backend.settle();
    EXPECT_EQ(counter(c.user, c.field), c.expected);
  }
  EXPECT_THAT(backend.uncaughtErrors(), IsEmpty());
}

TEST_F(RelationsTest, FailedCounterOfAStoredLikeReachesTheUncaughtHandler) {
  // The liked account is gone: the like itself is stored and reported, its counter cannot be.
  LikesApi api = likes();
  toolkit::DebugLogCapture log(false);
  std::optional<bool> outcome;
  // The like to a missing account is written and reported as liked. Only its counter update fails.
  backend.await(api.updateLikeUser("ghost", "x", {[&](bool liked) { outcome = liked; }}, ""));
  // Waiting for the failed push and then settling lets the detached counter update fail before the
  // handler is read.
  ASSERT_TRUE(backend.pumpUntil([&] { return pushes(log) == 1; }));
  backend.settle();
  EXPECT_EQ(outcome, true);
  EXPECT_EQ(backend.idsIn(collections::kLikes).size(), 1u);
  ASSERT_EQ(backend.uncaughtErrors().size(), 1u);
  EXPECT_EQ(backend::backendErrorCode(backend.uncaughtErrors()[0]), "not-found");
}

// A like whose read or write fails is logged, fails the call and changes nothing else.
TEST_F(RelationsTest, FailedLikeCheckOrWriteFailsTheCallAndTouchesNothing) {
  struct Case {
    const char* name;
    const char* refusedMethod;
    bool liked;  // a like exists before the call
    const char* logged;
  };
  // "query" refuses the existence check, "add" refuses the new like, and "delete" refuses the
  // unlike of a like written beforehand. Each case fails with io, logs one line from the failing
  // method, and never calls the callback.
  const Case cases[] = {
      {"the check", "query", false, "updateLikeUser() -> error: "},
      {"the new like", "add", false, "updateLikeUser() -> error: "},
      {"the unlike", "delete", true, "deleteLike() -> error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& id : backend.idsIn(collections::kLikes))
      backend.await(backend.db.doc(std::string(collections::kLikes) + "/" + id).deleteDocument());
    if (c.liked) backend.write("Likes/l1", {{"liked_user_id", "you"}, {"liked_by_user_id", "me"}});
    // The api is built on gated.db, so only its calls on the likes collection with the chosen
    // method are refused and counted. The test's own reads go straight to the backend.
    testing::GatedDocuments gated(backend, [&](const std::string& method, const std::string& path) {
      return method == c.refusedMethod && path.starts_with(collections::kLikes);
    });
    LikesApi api(gated.db, UserModel::instance(), AppModel::instance(), push());
    toolkit::DebugLogCapture log(false);
    std::optional<bool> outcome;
    const std::exception_ptr error = backend.awaitError(
        api.updateLikeUser("you", "x", {[&](bool liked) { outcome = liked; }}, ""));
    backend.settle();
    EXPECT_EQ(backend::backendErrorCode(error), "io");
    EXPECT_EQ(gated.refused, 1);
    EXPECT_FALSE(outcome.has_value());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with(c.logged)) << log.lines()[0];
    EXPECT_EQ(count(collections::kLikes), c.liked ? 1u : 0u);
    EXPECT_EQ(counter("you", fields::kUserTotalLikes), std::nullopt);
    EXPECT_EQ(count(collections::kNotifications), 0u);
  }
  EXPECT_THAT(backend.uncaughtErrors(), IsEmpty());
}

TEST_F(RelationsTest, UnlikeRemovesOnlyTheFirstOfDuplicateLikes) {
  // Two quick likes from two windows can both have been stored.
  backend.write("Likes/aaa", {{"liked_user_id", "you"}, {"liked_by_user_id", "me"}});
  backend.write("Likes/bbb", {{"liked_user_id", "you"}, {"liked_by_user_id", "me"}});
  LikesApi api = likes();
  toolkit::DebugLogCapture log(false);
  // With two matching likes, the toggle sees a like and deletes only aaa, leaving bbb, and logs
  // once.
  EXPECT_FALSE(like(api, log));
  EXPECT_THAT(backend.idsIn(collections::kLikes), ElementsAre("bbb"));
  EXPECT_THAT(log.lines(), ElementsAre("unlike the user"));
}

TEST_F(RelationsTest, DislikeTogglesAndLogsEachWay) {
  DislikesApi api(backend.db, UserModel::instance());
  toolkit::DebugLogCapture log(false);
  std::vector<bool> outcomes;
  OutcomeCallback record{[&](bool disliked) { outcomes.push_back(disliked); }};

  // The second dislike removes the existing one and reports false. deleteDislikedUser then finds
  // nothing and logs that. The counter rises and falls back to 0.
  api.dislikeUser("you", record);
  backend.settle();
  EXPECT_EQ(count(collections::kDislikes), 1u);
  api.dislikeUser("you", record);
  backend.settle();
  EXPECT_EQ(count(collections::kDislikes), 0u);
  api.deleteDislikedUser("you");
  backend.settle();

  EXPECT_THAT(outcomes, ElementsAre(true, false));
  EXPECT_THAT(log.lines(),
              ElementsAre("dislikeUser() -> success", "You already disliked the user",
                          "deleteDislike() -> success", "deleteDislike() -> doc does not exists"));
  EXPECT_THAT(counter("me", fields::kUserTotalDisliked), Optional(0));
}

TEST_F(RelationsTest, VisitsNotifyOnlyTheFirstTime) {
  VisitsApi api(backend.db, UserModel::instance(), AppModel::instance(), push());
  toolkit::DebugLogCapture log(false);
  // A visit to one's own profile does nothing. The first visit to "you" stores one visit and one
  // notification of type visit with the given message. The repeat logs "You already visited the
  // user" and adds neither.
  backend.await(api.visitUserProfile("Ann, visited", "token", "me"));
  backend.await(api.visitUserProfile("Ann, visited", "token", "you"));
  backend.settle();
  backend.await(api.visitUserProfile("Ann, visited", "token", "you"));
  backend.settle();

  EXPECT_EQ(count(collections::kVisits), 1u);
  const std::vector<std::string> notes = backend.idsIn(collections::kNotifications);
  ASSERT_EQ(notes.size(), 1u);
  const backend::Map note = *backend.read("Notifications/" + notes[0]);
  EXPECT_EQ(note.find("n_type")->asString(), "visit");
  EXPECT_EQ(note.find("n_receiver_id")->asString(), "you");
  EXPECT_EQ(note.find("n_message")->asString(), "Ann, visited");
  const std::vector<std::string> lines = log.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "visitUserProfile() -> success");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "You already visited the user"), 1);
}

TEST_F(RelationsTest, ListsPageNewestFirst) {
  // 25 relations per collection with timestamps 1000 to 1024 and ids ending 100 to 124. Newest
  // first means the first page starts at 124.
  for (int i = 0; i < 25; ++i) {
    const std::string n = std::to_string(100 + i);
    const backend::Timestamp at{1'000 + i, 0};
    backend.write("Likes/l" + n,
                  {{"liked_user_id", "u" + n}, {"liked_by_user_id", "me"}, {"timestamp", at}});
    backend.write(
        "Dislikes/d" + n,
        {{"disliked_user_id", "u" + n}, {"disliked_by_user_id", "me"}, {"timestamp", at}});
    backend.write("Visits/v" + n,
                  {{"visited_user_id", "me"}, {"visited_by_user_id", "u" + n}, {"timestamp", at}});
  }
  // Someone else's relations never show.
  backend.write("Likes/zz", {{"liked_user_id", "x"},
                             {"liked_by_user_id", "you"},
                             {"timestamp", backend::Timestamp{5'000, 0}}});
  LikesApi likesApi = likes();
  DislikesApi dislikesApi(backend.db, UserModel::instance());
  VisitsApi visitsApi(backend.db, UserModel::instance(), AppModel::instance(), push());

  struct Case {
    const char* name;
    std::function<toolkit::Future<backend::QuerySnapshot>(PageRequest)> read;
    std::size_t firstPage;
  };
  // Pages hold 20, so the second page starts at 104 with the other 5. Unpaged dislikes return all
  // 25 at once. Continuing after the last document returns nothing.
  const std::vector<Case> cases{
      {"liked", [&](PageRequest p) { return likesApi.getLikedUsers(std::move(p)); }, 20},
      {"visits", [&](PageRequest p) { return visitsApi.getUserVisits(std::move(p)); }, 20},
      {"disliked, paged",
       [&](PageRequest p) { return dislikesApi.getDislikedUsers(true, std::move(p)); }, 20},
      {"disliked, all",
       [&](PageRequest p) { return dislikesApi.getDislikedUsers(false, std::move(p)); }, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const backend::QuerySnapshot first = backend.await(c.read({}));
    ASSERT_EQ(first.size(), c.firstPage);
    EXPECT_TRUE(first.docs().front().id().ends_with("124"));
    const backend::QuerySnapshot rest =
        backend.await(c.read({.loadMore = true, .userLastDoc = first.docs().back()}));
    EXPECT_EQ(rest.size(), 25 - c.firstPage);
    if (!rest.empty()) {
      EXPECT_TRUE(rest.docs().front().id().ends_with("104"));
    }
    const backend::QuerySnapshot past = backend.await(
        c.read({.loadMore = true, .userLastDoc = (rest.empty() ? first : rest).docs().back()}));
    EXPECT_TRUE(past.empty());
  }
  // No like in the store names "me" as the liked user.
  const backend::QuerySnapshot likedMe = backend.await(likesApi.getLikedMeUsers());
  EXPECT_TRUE(likedMe.empty());
  // Loading more needs the document to continue after.
  EXPECT_THROW(backend.await(likesApi.getLikedUsers({.loadMore = true})), toolkit::Error);
}

TEST_F(RelationsTest, BulkDeletesTakeOnlyTheOwnSideAfterReturning) {
  struct Case {
    const char* collection;
    const char* field;
    const char* otherField;
    std::function<void(RelationsTest&)> run;
    const char* logged;
  };
  // Each bulk delete removes only documents whose field is "me". It returns before deleting, so 3
  // remain right after the call. It logs once after deleting and logs nothing when there is
  // nothing left to delete.
  const std::vector<Case> cases{
      {collections::kLikes, fields::kLikedByUserId, fields::kLikedUserId,
       [](RelationsTest& t) { t.likes().deleteLikedUsers(); }, "deleteLikedUsers() -> deleted"},
      {collections::kLikes, fields::kLikedUserId, fields::kLikedByUserId,
       [](RelationsTest& t) { t.likes().deleteLikedMeUsers(); }, "deleteLikedMeUsers() -> deleted"},
      {collections::kDislikes, fields::kDislikedByUserId, fields::kDislikedUserId,
       [](RelationsTest& t) {
         DislikesApi(t.backend.db, UserModel::instance()).deleteDislikedUsers();
       },
       "deleteDislikedUsers() -> deleted"},
      {collections::kDislikes, fields::kDislikedUserId, fields::kDislikedByUserId,
       [](RelationsTest& t) {
         DislikesApi(t.backend.db, UserModel::instance()).deleteDislikedMeUsers();
       },
       "deleteDislikedMeUsers() -> deleted"},
      {collections::kVisits, fields::kVisitedByUserId, fields::kVisitedUserId,
       [](RelationsTest& t) {
         VisitsApi(t.backend.db, UserModel::instance(), AppModel::instance(), t.push())
             .deleteVisitedUsers();
       },
       "deleteVisitedUsers() -> deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    const std::string base = std::string(c.collection) + "/";
    backend.write(base + "mine1", {{c.field, "me"}, {c.otherField, "a"}});
    backend.write(base + "mine2", {{c.field, "me"}, {c.otherField, "b"}});
    backend.write(base + "theirs", {{c.field, "you"}, {c.otherField, "me"}});
    toolkit::DebugLogCapture log(false);

    c.run(*this);
    EXPECT_EQ(backend.idsIn(c.collection).size(), 3u) << "returns before deleting";
    backend.settle();
    EXPECT_THAT(backend.idsIn(c.collection), ElementsAre("theirs"));
    EXPECT_THAT(log.lines(), ElementsAre(c.logged));

    // Nothing of the own side left: nothing logged.
    log.clear();
    c.run(*this);
    backend.settle();
    EXPECT_THAT(log.lines(), IsEmpty());
    backend.await(backend.db.doc(base + "theirs").deleteDocument());
  }
  // Bulk deletes of likes leave the like counter untouched.
  EXPECT_EQ(counter("me", fields::kUserTotalLikes), std::nullopt);
}

}  // namespace
}  // namespace app
