// Matches and blocks against a temporary backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/blocked_users_api.h"
#include "api/matches_api.h"
#include "backend/errors.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "support/backend_fixture.h"
#include "tests/gated_documents.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

class ConnectionsTest : public testing::BackendTest {
 protected:
  // Each test starts signed in as "me" with a second user "you"; the members below are built
  // before this body runs.
  ConnectionsTest() {
    backend.signIn("me");
    backend.addUser("you");
  }
  // Reads an integer field of the user's document; nullopt when there is none, as for a counter
  // never touched.
  std::optional<std::int64_t> counter(const std::string& user, const char* field) {
    return backend.integerField("Users/" + user, field);
  }
  // Keeps document order, so results can be compared with ElementsAre.
  std::vector<std::string> idsOf(const std::vector<backend::DocumentSnapshot>& docs) {
    std::vector<std::string> out;
    for (const auto& doc : docs)
      out.push_back(doc.id());
    return out;
  }
  MatchesApi matches{backend.db, UserModel::instance()};
  BlockedUsersApi blocks{backend.db, UserModel::instance()};
};

TEST_F(ConnectionsTest, CheckMatchHasThreeOutcomes) {
  struct Case {
    const char* name;
    bool likedBack;
    bool matchExists;
    std::optional<bool> callback;  // nothing: not called
    std::vector<std::string> myMatches;
    std::vector<std::string> theirMatches;
  };
  // A return like without a match writes both sides and reports true; with no return like it
  // reports false and writes nothing; when the match already exists the callback is not called and
  // nothing is rewritten.
  const std::vector<Case> cases{
      {"no return like", false, false, false, {}, {}},
      {"return like, no match yet", true, false, true, {"you"}, {"me"}},
      {"match already there", true, true, std::nullopt, {"you"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three documents are removed before each case so cases do not see each other's writes.
    for (const char* path :
         {"Connections/me/Matches/you", "Connections/you/Matches/me", "Likes/back"})
      backend.await(backend.db.doc(path).deleteDocument());
    if (c.likedBack)
      backend.write("Likes/back", {{"liked_user_id", "me"}, {"liked_by_user_id", "you"}});
    if (c.matchExists)
      backend.write("Connections/me/Matches/you", {{"timestamp", backend::Timestamp{1, 0}}});

    std::optional<bool> called;
    // called stays empty when the callback never runs, which the nullopt expectation checks.
    backend.await(matches.checkMatch({[&](bool matched) { called = matched; }}, "you"));
    EXPECT_EQ(called, c.callback);
    EXPECT_EQ(backend.idsIn("Connections/me/Matches"), c.myMatches);
    EXPECT_EQ(backend.idsIn("Connections/you/Matches"), c.theirMatches);
    if (c.matchExists) {
      // Untouched: still the old time.
      EXPECT_EQ(
          backend.read("Connections/me/Matches/you")->find("timestamp")->asTimestamp().seconds, 1);
    }
  }
}

TEST_F(ConnectionsTest, CheckMatchWithABadIdIsLoggedAndNotCalledBack) {
  toolkit::DebugLogCapture log(false);
  bool called = false;
  // The bad id's failure is logged with the checkMatch() -> error prefix, the callback never runs
  // and the call still completes.
  backend.await(matches.checkMatch({[&](bool) { called = true; }}, "a/b"));
  EXPECT_FALSE(called);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].starts_with("checkMatch() -> error: "));
}

TEST_F(ConnectionsTest, CheckMatchFailuresNeverCelebrate) {
  backend.write("Likes/back", {{"liked_user_id", "me"}, {"liked_by_user_id", "you"}});
  struct Case {
    const char* name;
    const char* refusedMethod;
    bool fails;  // the call fails (a failed check is only logged)
  };
  const Case cases[] = {
      {"the check", "get", false},
      {"a match write", "set", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Refuses the chosen method only on paths under the connections collection, counting each
    // refusal in gated.refused.
    testing::GatedDocuments gated(backend, [&](const std::string& method, const std::string& path) {
      return method == c.refusedMethod && path.starts_with(collections::kConnections);
    });
    MatchesApi api(gated.db, UserModel::instance());
    toolkit::DebugLogCapture log(false);
    std::optional<bool> outcome;
    const OutcomeCallback callback{[&](bool matched) { outcome = matched; }};
    // A refused read is only logged and the call completes; a refused write fails the call with
    // code "io". Either way exactly one request is refused, the callback never runs and no reverse
    // match appears.
    if (c.fails) {
      EXPECT_EQ(backend::backendErrorCode(backend.awaitError(api.checkMatch(callback, "you"))),
                "io");
    } else {
      EXPECT_NO_THROW(backend.await(api.checkMatch(callback, "you")));
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_TRUE(log.lines()[0].starts_with("checkMatch() -> error: ")) << log.lines()[0];
    }
    EXPECT_EQ(gated.refused, 1);
    EXPECT_FALSE(outcome.has_value());
    EXPECT_FALSE(backend.read("Connections/you/Matches/me"));
  }
  // Neither path leaves an error for the uncaught handler.
  EXPECT_THAT(backend.uncaughtErrors(), IsEmpty());
}

TEST_F(ConnectionsTest, DeleteMatchOfAGoneAccountReportsItsCounterToTheUncaughtHandler) {
  backend.write("Connections/me/Matches/ghost", {{"timestamp", backend::Timestamp{1, 0}}});
  backend.write("Connections/ghost/Matches/me", {{"timestamp", backend::Timestamp{1, 0}}});
  // ghost has no user document, so lowering its counter fails after deleteMatch returns; settle
  // lets that unawaited work finish and its not-found error reach the uncaught handler.
  backend.await(matches.deleteMatch("ghost"));
  backend.settle();
  EXPECT_FALSE(backend.read("Connections/me/Matches/ghost"));
  EXPECT_FALSE(backend.read("Connections/ghost/Matches/me"));
  ASSERT_EQ(backend.uncaughtErrors().size(), 1u);
  EXPECT_EQ(backend::backendErrorCode(backend.uncaughtErrors()[0]), "not-found");
  // Cleared so the expected error does not remain for later checks.
  backend.clearUncaughtErrors();
}

TEST_F(ConnectionsTest, DeleteMatchRemovesBothSidesAndLowersTheOtherOnce) {
  backend.write("Connections/me/Matches/you", {{"timestamp", backend::Timestamp{1, 0}}});
  backend.write("Connections/you/Matches/me", {{"timestamp", backend::Timestamp{1, 0}}});
  backend.await(matches.deleteMatch("you"));
  backend.settle();
  EXPECT_THAT(backend.idsIn("Connections/me/Matches"), IsEmpty());
  EXPECT_THAT(backend.idsIn("Connections/you/Matches"), IsEmpty());
  // Never raised before: the decrement leaves -1.
  EXPECT_THAT(counter("you", fields::kUserTotalLikes), Optional(-1));
  // Only the other user's counter is lowered; mine is never written.
  EXPECT_THAT(counter("me", fields::kUserTotalLikes), std::nullopt);
}

TEST_F(ConnectionsTest, GetMatchesIsNewestFirst) {
  // Timestamps of 10, 30 and 20 seconds: ordering newest first gives b, c, a.
  backend.write("Connections/me/Matches/a", {{"timestamp", backend::Timestamp{10, 0}}});
  backend.write("Connections/me/Matches/b", {{"timestamp", backend::Timestamp{30, 0}}});
  backend.write("Connections/me/Matches/c", {{"timestamp", backend::Timestamp{20, 0}}});
  EXPECT_THAT(idsOf(backend.await(matches.getMatches()).docs()), ElementsAre("b", "c", "a"));
}

TEST_F(ConnectionsTest, BlockCountsOnceAndUnblockRestores) {
  toolkit::DebugLogCapture log(false);
  EXPECT_TRUE(backend.await(blocks.blockUser("you")));
  // Stored by the time the caller hears of it.
  EXPECT_EQ(backend.idsIn(collections::kBlockedUsers).size(), 1u);
  // The second block of the same user returns false and is not counted again, so after settle the
  // counter is 1 rather than 2.
  EXPECT_FALSE(backend.await(blocks.blockUser("you")));
  backend.settle();
  EXPECT_THAT(counter("me", fields::kUserTotalBlocked), Optional(1));

  backend.await(blocks.deleteBlockedUser("you"));
  EXPECT_THAT(backend.idsIn(collections::kBlockedUsers), IsEmpty());
  // Unblocking twice lowers the counter once: it ends at 0, not -1, and the second call only logs
  // that the document is missing.
  backend.await(blocks.deleteBlockedUser("you"));
  backend.settle();
  EXPECT_THAT(counter("me", fields::kUserTotalBlocked), Optional(0));
  EXPECT_THAT(log.lines(),
              ElementsAre("blockUser() -> success", "blockUser() -> You already blocked this user",
                          "deleteblock() -> success", "deleteblock() -> doc does not exists"));
  EXPECT_THAT(backend.uncaughtErrors(), IsEmpty());
}

TEST_F(ConnectionsTest, IsBlockedAnswersForOneDirection) {
  backend.write("BlockedUsers/b1", {{"blocked_by_user_id", "me"}, {"blocked_user_id", "you"}});
  // blocked_by_user_id matches the first argument and blocked_user_id the second; the reverse
  // direction is not found.
  EXPECT_TRUE(backend.await(blocks.isBlocked("me", "you")));
  EXPECT_FALSE(backend.await(blocks.isBlocked("you", "me")));
}

TEST_F(ConnectionsTest, RemoveBlockedUsersKeepsThoseWhoBlockedMe) {
  backend.write("BlockedUsers/b1", {{"blocked_by_user_id", "me"}, {"blocked_user_id", "you"}});
  backend.write("BlockedUsers/b2", {{"blocked_by_user_id", "she"}, {"blocked_user_id", "me"}});
  backend.addUser("she");
  backend.addUser("he");
  std::vector<backend::DocumentSnapshot> candidates{
      backend.snapshot("Users/you"), backend.snapshot("Users/she"), backend.snapshot("Users/you"),
      backend.snapshot("Users/he")};
  const auto kept = backend.await(blocks.removeBlockedUsers(candidates));
  EXPECT_THAT(idsOf(kept), ElementsAre("she", "he"));
}

TEST_F(ConnectionsTest, BlockListPagesOrReturnsEverything) {
  // 23 blocks with ids b100 to b122 and timestamps 1000 to 1022, so b122 is the newest.
  for (int i = 0; i < 23; ++i) {
    backend.write("BlockedUsers/b" + std::to_string(100 + i),
                  {{"blocked_by_user_id", "me"},
                   {"blocked_user_id", "u" + std::to_string(i)},
                   {"timestamp", backend::Timestamp{1'000 + i, 0}}});
  }
  EXPECT_EQ(backend.await(blocks.getblockedUsers(false)).size(), 23u);
  // A page holds 20, newest first, ending at b103; loading more after that document gives the
  // three oldest.
  const backend::QuerySnapshot page = backend.await(blocks.getblockedUsers(true));
  ASSERT_EQ(page.size(), 20u);
  EXPECT_EQ(page.docs().front().id(), "b122");
  const backend::QuerySnapshot next = backend.await(
      blocks.getblockedUsers(true, {.loadMore = true, .userLastDoc = page.docs().back()}));
  EXPECT_THAT(idsOf(next.docs()), ElementsAre("b102", "b101", "b100"));
}

TEST_F(ConnectionsTest, DeleteBlockedUsersTakesOnlyOwnBlocks) {
  backend.write("BlockedUsers/b1", {{"blocked_by_user_id", "me"}, {"blocked_user_id", "you"}});
  backend.write("BlockedUsers/b2", {{"blocked_by_user_id", "you"}, {"blocked_user_id", "me"}});
  toolkit::DebugLogCapture log(false);
  // Not awaited; settle lets the deletion finish before checking that only blocks made by me are
  // gone.
  blocks.deleteBlockedUsers();
  backend.settle();
  EXPECT_THAT(backend.idsIn(collections::kBlockedUsers), ElementsAre("b2"));
  EXPECT_THAT(log.lines(), ElementsAre("deleteblockedUsers() -> success"));
}

}  // namespace
}  // namespace app
