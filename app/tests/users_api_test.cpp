// Discover pages, candidate count, the client-side filter and the distance sort, against a
// temporary store through the real clients.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "api/users_api.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "contract/documents.h"
#include "engine/messaging/method_channel.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "tests/support/backend_fixture.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/testing/headless/messenger_pair.h"

namespace app {
namespace {

using backend::DocumentSnapshot;
using backend::Map;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using Documents = UsersApi::Documents;

// Keeps the documents' order and any duplicate ids, so ElementsAre checks both order and repeats.
std::vector<std::string> userIds(const Documents& docs) {
  std::vector<std::string> ids;
  for (const auto& doc : docs)
    ids.push_back(doc.id());
  return ids;
}

// Pads one-digit numbers with a zero so ids sort as their numbers do: numbered("a", 5) is "a05"
// and sorts before numbered("a", 12), "a12", which matters because pages order users that share a
// geohash by document id.
std::string numbered(const char* prefix, int i) {
  return prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

// An override that places a user at the given position through the geo point map that GeoFirePoint
// produces.
Map at(double latitude, double longitude) {
  return Map{{fields::kUserGeoPoint, GeoFirePoint(latitude, longitude).data()}};
}

// The defaults accept ages 18 to 100, every gender and up to 50 km; each override replaces one key
// with set.
Map settings(Map overrides = {}) {
  Map s{{fields::kUserMinAge, 18},
        {fields::kUserMaxAge, 100},
        {fields::kUserShowMe, values::kShowMeEveryone},
        {fields::kUserMaxDistance, 50.0},
        {fields::kUserAlwaysAskPin, false}};
  for (const auto& [key, value] : overrides)
    s.set(key, value);
  return s;
}

class UsersApiTest : public testing::BackendTest {
 protected:
  // Built on the fixture's database and the shared UserModel, so each signIn changes the user and
  // settings this api reads.
  UsersApi api{backend.db, UserModel::instance()};

  // A candidate as a page read would return it, built in memory.
  DocumentSnapshot candidate(const std::string& id, double latitude, double longitude,
                             const Map& overrides = {}) {
    // Each override replaces a field of the test user document; the snapshot is never written to
    // the store, so filter and sort get it without a read.
    Map doc = testing::TestBackend::userDocument(id, at(latitude, longitude));
    for (const auto& [key, value] : overrides)
      doc.set(key, value);
    return DocumentSnapshot(backend.db.collection(collections::kUsers).doc(id), true, doc, false);
  }

  void block(const std::string& blocker, const std::string& blocked) {
    // The first argument is the one doing the blocking and goes into the blocked-by field; the
    // timestamp is fixed, so runs repeat exactly.
    backend.await(backend.db.collection(collections::kBlockedUsers)
                      .add(Map{{fields::kBlockedUserId, blocked},
                               {fields::kBlockedByUserId, blocker},
                               {fields::kTimestamp, backend::Timestamp{1700000000, 0}}}));
  }
};

// --- Pages ----------------------------------------------------------------------------------

TEST_F(UsersApiTest, FirstPagesStartAtTheOwnDocumentAmongUsersSharingItsGeohash) {
  // Nearly everyone sits at (0, 0): the order within one geohash is the document id. The own
  // document is hidden, so the cursor is a document outside the candidate set.
  backend.signIn("m00", {{fields::kUserStatus, values::kStatusHidden}});
  // The a-ids sort below the cursor "m00" and the z-ids above it, so ascending pages hold only
  // z-users and descending pages only a-users.
  for (int i = 0; i < 5; ++i) {
    backend.addUser(numbered("a", i));
    backend.addUser(numbered("z", i));
  }
  backend.addUser("far-north", at(10, 0));   // a larger geohash than 7zzzzzzzz
  backend.addUser("far-south", at(-10, 0));  // a smaller one
  // Never candidates, whatever their position.
  backend.addUser("hidden", {{fields::kUserStatus, values::kStatusHidden}});
  backend.addUser("flagged", {{fields::kUserStatus, values::kStatusFlagged}});
  backend.addUser("admin", {{fields::kUserLevel, "admin"}});
  // A document with only a phone number has no status, location or level, and never shows up in a
  // page.
  backend.write("Users/stub", Map{{fields::kUserPhoneNumber, "+66811111111"}});

  // Hidden, flagged, admin and stub are all left out, and far-north, with a larger geohash, comes
  // after every user at (0, 0).
  EXPECT_THAT(userIds(backend.await(api.getAscUsers())),
              ElementsAre("z00", "z01", "z02", "z03", "z04", "far-north"));
  EXPECT_THAT(userIds(backend.await(api.getDescUsers())),
              ElementsAre("a04", "a03", "a02", "a01", "a00", "far-south"));
}

TEST_F(UsersApiTest, NextPagesContinueEachDirectionWithoutGapsOrRepeats) {
  backend.signIn("m00");
  std::vector<std::string> above, below;
  for (int i = 0; i < 60; ++i) {
    above.push_back(numbered("z", i));
    below.push_back(numbered("a", i));
    backend.addUser(above.back());
    backend.addUser(below.back());
  }
  const Documents asc = backend.await(api.getAscUsers());
  // A page holds at most 50 users, so each direction leaves 10 of its 60 users for the next page.
  ASSERT_EQ(asc.size(), 50u);
  const Documents ascNext = backend.await(api.getAscUsersNext(asc));
  std::vector<std::string> ascAll = userIds(asc);
  for (const auto& id : userIds(ascNext))
    ascAll.push_back(id);
  // The two pages together give exactly the 60 ids in order: nothing skipped and nothing read
  // twice.
  EXPECT_THAT(ascAll, ElementsAreArray(above));

  const Documents desc = backend.await(api.getDescUsers());
  ASSERT_EQ(desc.size(), 50u);
  std::vector<std::string> descAll = userIds(desc);
  for (const auto& id : userIds(backend.await(api.getDescUsersNext(desc))))
    descAll.push_back(id);
  // The descending pages give the a-users from the highest id down.
  EXPECT_THAT(descAll, ElementsAreArray(below.rbegin(), below.rend()));

  // A next page needs the previous page as its cursor; an empty one fails with an argument error.
  EXPECT_EQ(toolkit::errorKindOf(backend.awaitError(api.getAscUsersNext({}))),
            toolkit::ErrorKind::argument);
}

TEST_F(UsersApiTest, WithoutTheOwnDocumentPagesStartAtBothEnds) {
  // The held user exists in memory only (its document is gone).
  backend.signIn("m00");
  // The signed-in user stays in UserModel while its document is gone, so pages have no own
  // document to start from.
  backend.await(backend.db.doc("Users/m00").deleteDocument());
  backend.addUser("a00");
  backend.addUser("z00");
  backend.addUser("north", at(10, 0));

  EXPECT_FALSE(backend.await(api.getCurrentUsers()).has_value());
  // With no cursor, ascending starts at the smallest geohash and id and descending at the largest,
  // and both include every candidate.
  EXPECT_THAT(userIds(backend.await(api.getAscUsers())), ElementsAre("a00", "z00", "north"));
  EXPECT_THAT(userIds(backend.await(api.getDescUsers())), ElementsAre("north", "z00", "a00"));
}

TEST_F(UsersApiTest, ShowMeSettingChoosesTheGendersOfPagesAndCount) {
  backend.addUser("female", {{fields::kUserGender, values::kGenderFemale}});
  backend.addUser("male", {{fields::kUserGender, values::kGenderMale}});
  backend.addUser("trans", {{fields::kUserGender, values::kGenderTransgender}});

  struct Case {
    const char* name;
    std::optional<Map> userSettings;  // nothing: the user has no settings map
    std::vector<std::string> expected;
  };
  // "me" is in the female case and in every case that shows all users, so the own document matches
  // a female filter and is counted.
  const std::vector<std::string> all = {"female", "male", "me", "trans"};
  const Case cases[] = {
      {"male", settings({{fields::kUserShowMe, "male"}}), {"male"}},
      {"female", settings({{fields::kUserShowMe, "female"}}), {"female", "me"}},
      {"transgender", settings({{fields::kUserShowMe, "transgender"}}), {"trans"}},
      {"everyone", settings({{fields::kUserShowMe, "everyone"}}), all},
      {"unknown value", settings({{fields::kUserShowMe, "robots"}}), all},
      {"no show-me key", Map{{fields::kUserMaxDistance, 50.0}}, all},
      {"no settings map", std::nullopt, all},
  };
  for (const auto& c : cases) {
    Map doc = testing::TestBackend::userDocument("me");
    if (c.userSettings) {
      doc.set(fields::kUserSettings, *c.userSettings);
    } else {
      doc.erase(fields::kUserSettings);
    }
    backend.write("Users/me", doc);
    // The store and the in-memory user get the same document, so the settings the api reads agree
    // with what is stored.
    UserModel::instance().replaceUser(User::fromDocument(doc));

    std::vector<std::string> seen = userIds(backend.await(api.getAscUsers()));
    for (const auto& id : userIds(backend.await(api.getDescUsers())))
      seen.push_back(id);
    seen.push_back("me");  // the own document is the cursor, never in a page
    std::set<std::string> expected(c.expected.begin(), c.expected.end());
    expected.insert("me");
    // Compared as sets, since only which users appear counts here, not their page or order.
    EXPECT_THAT(std::set<std::string>(seen.begin(), seen.end()), ::testing::ContainerEq(expected))
        << c.name;
    // The count follows the same gender choice and includes the own document; in the female case
    // that gives 2.
    EXPECT_EQ(backend.await(api.countUsers()), static_cast<std::int64_t>(c.expected.size()))
        << c.name;
  }
}

TEST_F(UsersApiTest, CountLogsTheTotalOfCandidates) {
  backend.signIn("me");
  backend.addUser("other");
  backend.addUser("hidden", {{fields::kUserStatus, values::kStatusHidden}});
  toolkit::DebugLogCapture log(false);
  // The own document and "other" are counted and the hidden user is not.
  EXPECT_EQ(backend.await(api.countUsers()), 2);
  EXPECT_THAT(log.lines(), ElementsAre("all user count 2"));
}

// A backend that answers the count with "unknown" (null) rather than a number.
TEST_F(UsersApiTest, CountTheBackendCannotGiveIsMinusOne) {
  backend.signIn("me");
  engine::HeadlessMessengerPair unknowing(backend.loop());
  // The plugin side answers "count" with a null value and every other method with notImplemented.
  engine::MethodChannel(unknowing.pluginSide(), contract::documents::kChannel)
      .setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult result) {
        if (call.method == "count") {
          result.success(engine::EncodableValue());
        } else {
          result.notImplemented();
        }
      });
  // A documents client on that channel; its api reads the same shared UserModel.
  backend::Documents db(unknowing.appSide());
  UsersApi unknowingApi(db, UserModel::instance());
  toolkit::DebugLogCapture log(false);
  // A count the backend leaves null comes back as -1 and is logged that way.
  EXPECT_EQ(backend.await(unknowingApi.countUsers()), -1);
  EXPECT_THAT(log.lines(), ElementsAre("all user count -1"));
}

TEST_F(UsersApiTest, LooksUpOwnDocumentAndProfileImages) {
  backend.signIn("me");
  backend.addUser("withPhoto", {{fields::kUserPhotoLink, "https://photos.test/p.jpg"}});
  backend.addUser("nullPhoto", {{fields::kUserPhotoLink, nullptr}});

  const auto own = backend.await(api.getCurrentUsers());
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->id(), "me");
  EXPECT_EQ(backend.await(api.getUserProfileImage("withPhoto")), "https://photos.test/p.jpg");
  // A null photo link and a missing user both give an empty string.
  EXPECT_EQ(backend.await(api.getUserProfileImage("nullPhoto")), "");
  EXPECT_EQ(backend.await(api.getUserProfileImage("nobody")), "");
}

// --- Filter ---------------------------------------------------------------------------------

TEST_F(UsersApiTest, FilterKeepsTheMaximumDistanceAndDropsWhatLiesBeyondOrCannotBeMeasured) {
  const double edge = GeoFirePoint(0, 0).kmDistance(0, 0.3);  // 3 decimals already
  struct Case {
    double maxDistance;
    bool edgeKept;
  };
  // A maximum distance equal to the edge keeps it, so the limit is inclusive; one metre less drops
  // it.
  for (const Case c : {Case{edge, true}, Case{edge - 0.001, false}}) {
    backend.signIn(
        "me", {{fields::kUserSettings, settings({{fields::kUserMaxDistance, c.maxDistance}})}});
    // A NaN latitude and a geo point with only a geohash cannot be measured and are dropped in
    // both cases.
    Documents candidates = {
        candidate("edge", 0, 0.3),
        candidate("near", 0, 0.1),
        candidate("nan", std::numeric_limits<double>::quiet_NaN(), 0),
        candidate("noGeo", 0, 0, {{fields::kUserGeoPoint, Map{{fields::kGeohash, "7zzzzzzzz"}}}}),
    };
    const Documents kept = backend.await(api.filter({}, std::move(candidates)));
    if (c.edgeKept) {
      // The input has edge before near, so the filter's result is ordered by distance.
      EXPECT_THAT(userIds(kept), ElementsAre("near", "edge")) << c.maxDistance;
    } else {
      EXPECT_THAT(userIds(kept), ElementsAre("near")) << c.maxDistance;
    }
  }
}

TEST_F(UsersApiTest, FilterDropsOwnDislikedAndBlockedUsersButNotThoseWhoBlockedMe) {
  backend.signIn("me");
  block("me", "blocked");
  block("blocker", "me");  // a block against me does not hide the blocker
  block("someoneElse", "dislikedByOthers");
  const Documents dislikes = {DocumentSnapshot(
      backend.db.doc("Dislikes/d1"), true,
      Map{{fields::kDislikedUserId, "disliked"}, {fields::kDislikedByUserId, "me"}}, false)};
  Documents candidates = {
      candidate("me", 0, 0),
      candidate("blocked", 0, 0.01),
      candidate("blocker", 0, 0.02),
      candidate("disliked", 0, 0.03),
      candidate("blocked", 0, 0.04),  // the same user twice: both go
      candidate("dislikedByOthers", 0, 0.05),
  };
  const Documents kept = backend.await(api.filter(dislikes, std::move(candidates)));
  EXPECT_THAT(userIds(kept), UnorderedElementsAre("blocker", "dislikedByOthers"));
  EXPECT_THAT(backend.uncaughtErrorTexts(), IsEmpty());
}

TEST_F(UsersApiTest, FilterKeepsAgesInsideTheRangeOnTheirBirthday) {
  using namespace std::chrono;
  const year_month_day today = UserModel::localToday();
  // tomorrow moves into the next year on the last day of a year, so its birth year comes from
  // nextDayYear.
  const year_month_day tomorrow{sys_days(today) + days(1)};
  const auto born = [](year_month_day day, int yearsAgo, int fromYear) {
    return Map{{fields::kUserBirthYear, fromYear - yearsAgo},
               {fields::kUserBirthMonth, static_cast<int>(static_cast<unsigned>(day.month()))},
               {fields::kUserBirthDay, static_cast<int>(static_cast<unsigned>(day.day()))}};
  };
  const int thisYear = static_cast<int>(today.year());
  const int nextDayYear = static_cast<int>(tomorrow.year());
  backend.signIn("me", {{fields::kUserSettings,
                         settings({{fields::kUserMinAge, 18}, {fields::kUserMaxAge, 30}})}});
  // Turning 18 today is inside 18 to 30; turning 18 tomorrow is still 17, 31 today is too old and
  // a null birth year cannot be judged.
  Documents candidates = {
      candidate("eighteenToday", 0, 0.01, born(today, 18, thisYear)),
      candidate("eighteenTomorrow", 0, 0.02, born(tomorrow, 18, nextDayYear)),
      candidate("thirtyToday", 0, 0.03, born(today, 30, thisYear)),
      candidate("thirtyOneToday", 0, 0.04, born(today, 31, thisYear)),
      candidate("noBirthYear", 0, 0.05, {{fields::kUserBirthYear, nullptr}}),
  };
  const Documents kept = backend.await(api.filter({}, std::move(candidates)));
  // Both limits hold on the birthday itself, and the kept users come in distance order.
  EXPECT_THAT(userIds(kept), ElementsAre("eighteenToday", "thirtyToday"));
}

TEST_F(UsersApiTest, FilterGoesOnWithoutTheBlockStepWhenBlocksCannotBeRead) {
  backend.signIn("me");
  block("me", "blocked");
  // A client whose channel reaches no plugin: every read fails.
  engine::HeadlessMessengerPair unplugged(backend.loop());
  backend::Documents offline(unplugged.appSide());
  UsersApi offlineApi(offline, UserModel::instance());
  toolkit::DebugLogCapture log(false);
  const Documents kept = backend.await(
      offlineApi.filter({}, {candidate("blocked", 0, 0.02), candidate("other", 0, 0.01)}));
  // The blocked user stays, since the block step is skipped, and the result is still ordered by
  // distance: other at 0.01 comes before blocked at 0.02.
  EXPECT_THAT(userIds(kept), ElementsAre("other", "blocked"));
  ASSERT_EQ(log.lines().size(), 1u);
  // The only trace of the failed block read is this single log line.
  EXPECT_THAT(log.lines()[0], ::testing::StartsWith("removeBlockedUsers() -> error: "));
}

TEST_F(UsersApiTest, FilterOfNothingIsNothingAndNeedsTheDistanceAndAgeSettings) {
  backend.signIn("me");
  // An empty candidate list gives an empty result.
  EXPECT_THAT(backend.await(api.filter({}, {})), IsEmpty());

  // Settings with only show-me have no distance or age keys, so filtering a candidate fails with a
  // type error.
  backend.signIn("me", {{fields::kUserSettings, Map{{fields::kUserShowMe, "everyone"}}}});
  EXPECT_EQ(toolkit::errorKindOf(backend.awaitError(api.filter({}, {candidate("x", 0, 0)}))),
            toolkit::ErrorKind::typeError);
}

// --- Sort -----------------------------------------------------------------------------------

TEST_F(UsersApiTest, SortComparesWholeKilometres) {
  backend.signIn("me");
  // Longitudes on the equator for the wanted distances (111.142 km per degree there).
  const auto lonFor = [](double km) { return km / 111.1421; };
  Documents candidates = {
      candidate("km13.05", 0, lonFor(13.05)),
      candidate("noGeo", 0, 0, {{fields::kUserGeoPoint, Map{}}}),
      candidate("km12.9", 0, lonFor(12.9)),
      candidate("km0.2", 0, lonFor(0.2)),
      candidate("km12.1", 0, lonFor(12.1)),
  };
  // These checks keep the test honest: 12.9 km must truncate to 12 and 13.05 km to 13 with the
  // same distance function the api uses.
  ASSERT_EQ(static_cast<int>(GeoFirePoint(0, 0).kmDistance(0, lonFor(12.9))), 12);
  ASSERT_EQ(static_cast<int>(GeoFirePoint(0, 0).kmDistance(0, lonFor(13.05))), 13);
  // The sort works in place and synchronously, ranking by whole kilometres and keeping the input
  // order for ties.
  api.sortByDistance(candidates);
  // 12.9 and 12.1 are the same whole kilometre and keep their order.
  EXPECT_THAT(userIds(candidates), ElementsAre("km0.2", "km12.9", "km12.1", "km13.05", "noGeo"));
}

// The sort takes the filter's distances only for the list the filter gave, measured from where
// the user still is: a reordered list, another candidate in a place or a moved user is
// measured again.
TEST_F(UsersApiTest, SortAfterFilterMeasuresWhatTheFilterDidNotMeasure) {
  backend.signIn("me");
  const auto lonFor = [](double km) { return km / 111.1421; };
  const Documents filtered =
      backend.await(api.filter({}, {candidate("c", 0, lonFor(20)), candidate("a", 0, lonFor(1)),
                                    candidate("d", 0, lonFor(30)), candidate("b", 0, lonFor(10))}));
  // The filter orders its result by distance, whatever the input order.
  ASSERT_THAT(userIds(filtered), ElementsAre("a", "b", "c", "d"));

  Documents reversed(filtered.rbegin(), filtered.rend());
  // The reversed list is measured again, so it comes back in distance order rather than keeping
  // the order it was given.
  api.sortByDistance(reversed);
  EXPECT_THAT(userIds(reversed), ElementsAre("a", "b", "c", "d"));

  Documents replaced = filtered;
  replaced[0] = candidate("far", 0, lonFor(40));
  api.sortByDistance(replaced);
  // far is at 40 km, above the 50 km default only in name; the sort never drops anything, it only
  // places far after d at 30 km.
  EXPECT_THAT(userIds(replaced), ElementsAre("b", "c", "d", "far"));

  // Moving the user to 30 km east makes d 0 km away, c 10, b 20 and a 29, which reverses the
  // order.
  backend.signIn("me", at(0, lonFor(30)));
  Documents fromElsewhere = filtered;
  api.sortByDistance(fromElsewhere);
  EXPECT_THAT(userIds(fromElsewhere), ElementsAre("d", "c", "b", "a"));
}

// --- Filter and sort together -----------------------------------------------------------------

// One page as the discover tab meets it: ties within a kilometre in an unsorted order, fields
// missing or of the wrong type, the own, disliked, blocked and hidden users. The expected
// orders are the results of the first, straightforward implementation; a faster one must give
// them exactly, for the filter alone, the sort of its result, and the sort of two filtered
// pages appended (as a further page joins the shown list).
TEST_F(UsersApiTest, FilterAndSortGiveTheEstablishedOrderForAVariedPage) {
  backend.signIn("me", {{fields::kUserSettings, settings({{fields::kUserMinAge, 20},
                                                          {fields::kUserMaxAge, 40},
                                                          {fields::kUserMaxDistance, 30.0}})}});
  // Blocks in both directions, as in the filter test: only the block by me removes anyone.
  block("me", "blocked");
  block("blocker", "me");
  const Documents dislikes = {DocumentSnapshot(
      backend.db.doc("Dislikes/d1"), true,
      Map{{fields::kDislikedUserId, "disliked"}, {fields::kDislikedByUserId, "me"}}, false)};
  const auto lonFor = [](double km) { return km / 111.1421; };
  // Every row starts with this birth date, so only rows that change a birth field are judged out
  // of the 20 to 40 range.
  const Map adult{
      {fields::kUserBirthYear, 1995}, {fields::kUserBirthMonth, 6}, {fields::kUserBirthDay, 15}};
  struct Row {
    const char* id;
    double km;  // NaN: a latitude that cannot be measured
    Map overrides;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Row> page1 = {
      {"tie5c", 5.9, {}},
      {"far", 30.5, {}},
      {"tie5a", 5.1, {}},
      {"me", 0.5, {}},
      {"edge", 29.99, {}},
      {"zero", 0.0, {}},
      {"tie5b", 5.5, {}},
      {"blocked", 1.0, {}},
      {"blocker", 1.2, {}},
      {"disliked", 2.0, {}},
      {"hidden", 3.0, {{fields::kUserStatus, values::kStatusHidden}}},
      {"nan", nan, {}},
      {"noGeo", 4.0, {{fields::kUserGeoPoint, Map{{fields::kGeohash, "7zzzzzzzz"}}}}},
      {"geoNotMap", 4.0, {{fields::kUserGeoPoint, "somewhere"}}},
      {"noUserId", 7.0, {{fields::kUserId, nullptr}}},
      {"tooYoung", 8.0, {{fields::kUserBirthYear, 2020}}},
      {"tooOld", 8.0, {{fields::kUserBirthYear, 1900}}},
      {"yearAsDouble", 8.0, {{fields::kUserBirthYear, 1995.0}}},
      {"month13", 8.0, {{fields::kUserBirthMonth, 13}}},
      {"day0", 8.0, {{fields::kUserBirthDay, 0}}},
      {"noBirthDay", 8.0, {{fields::kUserBirthDay, nullptr}}},
      {"twin", 9.3, {}},
      {"twin", 9.3, {}},  // the same user twice: both stay, in their order
      {"tie5d", 5.0, {}},
  };
  // p2blocked carries the user id "blocked" in its field, so the block check uses that field and
  // drops it despite its document id.
  const std::vector<Row> page2 = {
      {"p2tie5", 5.7, {}}, {"p2near", 0.3, {}}, {"p2blocked", 1.0, {{fields::kUserId, "blocked"}}},
      {"p2far", 12.0, {}}, {"p2tie9", 9.0, {}},
  };
  const auto build = [&](const std::vector<Row>& rows) {
    Documents docs;
    for (const Row& row : rows) {
      Map overrides = adult;
      for (const auto& [key, value] : row.overrides)
        overrides.set(key, value);
      // A NaN distance puts NaN in the latitude; every other row lies on the equator at its
      // distance.
      docs.push_back(std::isnan(row.km) ? candidate(row.id, row.km, 0, overrides)
                                        : candidate(row.id, 0, lonFor(row.km), overrides));
    }
    return docs;
  };
  // hidden stays: the filter does not look at status. Dropped are far at 30.5 km, the own user,
  // blocked, disliked, the three unmeasurable rows and the six with a bad or out-of-range birth
  // field.
  const std::vector<std::string> expected1 = {"zero",  "blocker", "hidden", "tie5c",
                                              "tie5a", "tie5b",   "tie5d",  "noUserId",
                                              "twin",  "twin",    "edge"};
  const std::vector<std::string> expected2 = {"p2near", "p2tie5", "p2tie9", "p2far"};

  Documents shown = backend.await(api.filter(dislikes, build(page1)));
  EXPECT_THAT(userIds(shown), ElementsAreArray(expected1));
  api.sortByDistance(shown);
  // Sorting the filter's result leaves its order unchanged.
  EXPECT_THAT(userIds(shown), ElementsAreArray(expected1));

  const Documents more = backend.await(api.filter(dislikes, build(page2)));
  EXPECT_THAT(userIds(more), ElementsAreArray(expected2));
  shown.insert(shown.end(), more.begin(), more.end());
  api.sortByDistance(shown);
  // The merged list sorts by whole kilometre with ties in list order: p2near (0 km) follows zero,
  // p2tie5 follows the page 1 ties at 5 and p2tie9 follows the twins at 9.
  EXPECT_THAT(userIds(shown),
              ElementsAre("zero", "p2near", "blocker", "hidden", "tie5c", "tie5a", "tie5b", "tie5d",
                          "p2tie5", "noUserId", "twin", "twin", "p2tie9", "p2far", "edge"));

  // The sort of an unfiltered page: what cannot be measured goes last, in its order.
  Documents raw = build(page1);
  // Without the filter nothing is dropped: me, at 0.5 km, comes before zero because it is earlier
  // in the page.
  api.sortByDistance(raw);
  EXPECT_THAT(userIds(raw),
              ElementsAre("me", "zero", "blocked", "blocker", "disliked", "hidden", "tie5c",
                          "tie5a", "tie5b", "tie5d", "noUserId", "tooYoung", "tooOld",
                          "yearAsDouble", "month13", "day0", "noBirthDay", "twin", "twin", "edge",
                          "far", "nan", "noGeo", "geoNotMap"));
  EXPECT_THAT(backend.uncaughtErrorTexts(), IsEmpty());
}

}  // namespace
}  // namespace app
