// The four people lists through the real clients on a temporary store: paging of 20 with the
// end-of-scroll rule, one page request at a time, stale pages after a reload dropped, records
// of deleted users leaving the grid, and the reload rule after the profile dialog.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "screens/blocked_profiles_screen.h"
#include "screens/disliked_profiles_screen.h"
#include "screens/profile_likes_screen.h"
#include "screens/profile_screen.h"
#include "screens/profile_visits_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/no_data.h"
#include "widgets/profile_card.h"

namespace app {
namespace {

using namespace toolkit;

// How one screen's records are stored: the collection, the field naming the signed-in user and
// the field naming the user shown.
struct Kind {
  const char* name;
  const char* collection;
  const char* ownField;
  const char* userField;
  std::function<WidgetPtr()> screen;
};

// For "liked me" and "visits", "me" is the user acted on. For dislikes and blocks, "me" is the one
// acting.
const Kind kKinds[] = {
    {"liked me", collections::kLikes, fields::kLikedUserId, fields::kLikedByUserId,
     [] { return make<ProfileLikesScreen>({}); }},
    {"visits", collections::kVisits, fields::kVisitedUserId, fields::kVisitedByUserId,
     [] { return make<ProfileVisitsScreen>({}); }},
    {"dislikes", collections::kDislikes, fields::kDislikedByUserId, fields::kDislikedUserId,
     [] { return make<DislikedProfilesScreen>({}); }},
    {"blocks", collections::kBlockedUsers, fields::kBlockedByUserId, fields::kBlockedUserId,
     [] { return make<BlockedProfilesScreen>({}); }},
};
// Has no end check, so `name` must match one entry of kKinds.
const Kind& kindNamed(const std::string& name) {
  return *std::find_if(std::begin(kKinds), std::end(kKinds),
                       [&](const Kind& k) { return name == k.name; });
}

class PeopleListsTest : public testing::ScreenTest {
 protected:
  // Each test starts with "me" signed in.
  void SetUp() override { backend().signIn("me", {{fields::kUserFullname, "Mia Wong"}}); }

  // `count` records of `kind`, record i newer than record i+1, each of user "u<i>" (stored
  // unless `withUsers` is false).
  void seed(const Kind& kind, int count, bool withUsers = true, int from = 0) {
    // Record i is stamped 1700000000 - i seconds, so a higher i is older. `from` continues the
    // numbering: seed(kind, 1, false, 2) adds r2 for a "u2" that has no user record.
    for (int i = from; i < from + count; ++i) {
      const std::string user = "u" + std::to_string(i);
      if (withUsers)
        backend().addUser(user, {{fields::kUserFullname, "User " + std::to_string(i)}});
      backend().write(std::string(kind.collection) + "/r" + std::to_string(i),
                      {{kind.ownField, "me"},
                       {kind.userField, user},
                       {fields::kTimestamp, backend::Timestamp{1700000000 - i, 0}}});
    }
  }
  PeopleListState& state() {
    // Takes the element whose state is a PeopleListState, so each test shows exactly one list
    // screen.
    return Finder::where("a people list",
                         [](const Element& e) {
                           return dynamic_cast<PeopleListState*>(e.state()) != nullptr;
                         })
        .state<PeopleListState>();
  }
  std::size_t shown() {
    const auto& records = state().records(state().shownList());
    // Gives 0 before the first load as well as for an empty list, so tests use loaded() to tell
    // these apart.
    return records ? records->size() : 0;
  }
  bool loaded() { return state().records(state().shownList()).has_value(); }
  bool idle() { return !state().pageInFlight(state().shownList()); }
  // Scrolls the grid to its very end (from the top, so the position changes).
  void scrollToEnd() {
    const auto& controller = state().scrollController();
    ASSERT_TRUE(controller->hasClients());
    // Jumping to 0 first makes the jump to the end a real position change, even if the grid
    // already sat at its end.
    controller->jumpTo(0);
    controller->jumpTo(controller->position().maxScrollExtent());
  }
  int logged(const std::string& line) {
    // Counts lines that equal `line` exactly in the captured debug log.
    const auto lines = log.lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  void closeTopRoute() { navigatorKey.currentState()->pop(); }

  DebugLogCapture log{false};
};

// Per screen and number of records: what the grid holds after each scroll to its end.
struct PagingCase {
  const char* kind;
  int records;
  // With 45 records: the first scroll gives 40, the next 45 (a page of 5), and the third reads an
  // empty page and stays at 45.
  std::vector<std::size_t> afterEachScroll;  // the last scroll reads the empty page
};

class PeopleListsPagingTest : public PeopleListsTest,
                              public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PeopleListsPagingTest, PagesOfTwentyUntilAnEmptyPage) {
  const PagingCase& c = GetParam();
  const Kind& kind = kindNamed(c.kind);
  seed(kind, c.records);
  showScreen(kind.screen());
  ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
  EXPECT_EQ(shown(), static_cast<std::size_t>(std::min(c.records, 20)));
  if (c.records == 0) {
    // The empty panel follows the load on a later frame.
    EXPECT_TRUE(pumpUntilFound(find::byType<NoData>())) << "never a grid without records";
    return;
  }
  for (std::size_t expected : c.afterEachScroll) {
    // Waiting both for idle and for a new log line makes sure the scroll's page read has finished,
    // not just that none had started.
    const std::size_t before = log.lines().size();
    ASSERT_TRUE(pumpUntil([&] { return state().scrollController()->hasClients(); }));
    scrollToEnd();
    ASSERT_TRUE(pumpUntil([&] { return idle() && log.lines().size() > before; }));
    EXPECT_EQ(shown(), expected);
  }
  // Paging stops only after one empty page. A later scroll logs kNoMoreUsers once and makes no
  // further read.
  EXPECT_EQ(logged("load more users: 0"), 1);
  EXPECT_FALSE(state().hasMore(state().shownList()));
  scrollToEnd();
  EXPECT_EQ(logged(PeopleListState::kNoMoreUsers), 1) << "no read once the end was reached";
  EXPECT_TRUE(idle());
}

// Three cases for each of the four kinds, twelve in all. Twenty records need one scroll, which
// reads the empty page.
std::vector<PagingCase> pagingCases() {
  std::vector<PagingCase> cases;
  for (const Kind& kind : kKinds) {
    cases.push_back({kind.name, 0, {}});
    cases.push_back({kind.name, 20, {20}});
    cases.push_back({kind.name, 45, {40, 45, 45}});
  }
  return cases;
}

// Test names cannot hold spaces, giving names such as "liked_me_45".
INSTANTIATE_TEST_SUITE_P(AllLists, PeopleListsPagingTest, ::testing::ValuesIn(pagingCases()),
                         [](const ::testing::TestParamInfo<PagingCase>& info) {
                           std::string name = info.param.kind;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name + "_" + std::to_string(info.param.records);
                         });

TEST_F(PeopleListsTest, OnePageRequestAtATimeAndStalePagesDropped) {
  const Kind& kind = kindNamed("dislikes");
  seed(kind, 45);
  showScreen(kind.screen());
  ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
  state()._loadMoreUsers();
  // The second call comes while the first page is in flight and reads nothing, so 45 records give
  // 40, with one read of 20.
  state()._loadMoreUsers();
  EXPECT_FALSE(idle());
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));
  EXPECT_EQ(shown(), 40u);
  EXPECT_EQ(logged("load more users: 20"), 1) << "the second call read nothing";

  // A page asked for before a reload is dropped; paging resumes from the reloaded first page.
  state()._loadMoreUsers();
  (void)state().reload();
  ASSERT_TRUE(pumpUntil([&] { return idle() && shown() == 20; }));
  settle();
  EXPECT_EQ(shown(), 20u);
  EXPECT_EQ(logged("load more users: 5"), 0);
  state()._loadMoreUsers();
  ASSERT_TRUE(pumpUntil([&] { return idle() && shown() == 40; }));
}

TEST_F(PeopleListsTest, ARecordOfADeletedUserLeavesAfterTheFrame) {
  const Kind& kind = kindNamed("blocks");
  seed(kind, 2);
  // Adds r2, whose user "u2" was never stored, so three records load but only two stay in the
  // grid.
  seed(kind, 1, /*withUsers=*/false, /*from=*/2);
  showScreen(kind.screen());
  ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
  ASSERT_TRUE(pumpUntil([&] { return shown() == 2; }));
  ASSERT_TRUE(pumpUntil([&] { return find::byType<ProfileCard>().count() == 2; }));
}

TEST_F(PeopleListsTest, TheOnlyRecordOfADeletedUserLeavesTheEmptyPanel) {
  const Kind& kind = kindNamed("visits");
  // With its only user missing, the single record leaves the list empty and the empty panel shows.
  seed(kind, 1, /*withUsers=*/false);
  showScreen(kind.screen());
  ASSERT_TRUE(pumpUntil([&] { return loaded(); }));
  ASSERT_TRUE(pumpUntilFound(find::byType<NoData>()));
  EXPECT_EQ(shown(), 0u);
}

struct ReloadCase {
  const char* kind;
  bool reloads;
};

class PeopleListsReloadTest : public PeopleListsTest,
                              public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(PeopleListsReloadTest, TheProfileDialogRecordsAVisitAndTheReloadRuleFollows) {
  const ReloadCase c = GetParam();
  const Kind& kind = kindNamed(c.kind);
  seed(kind, 2);
  showScreen(kind.screen());
  ASSERT_TRUE(pumpUntil([&] { return find::byType<ProfileCard>().count() == 2; }));
  // The first card is u0, the newest record. Tapping it both opens the profile and writes a visit
  // of "me" to u0.
  tester().tap(find::byType<ProfileCard>().first());
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileScreen>()));
  // The record goes while the dialog is open (as an undo from the profile would).
  screen.await(
      UserModel::instance().documents().doc(std::string(kind.collection) + "/r1").deleteDocument());
  ASSERT_TRUE(pumpUntil([&] {
    for (const std::string& id : backend().idsIn(collections::kVisits)) {
      const auto visit = backend().read(std::string(collections::kVisits) + "/" + id);
      const backend::Value* by = visit ? visit->get(fields::kVisitedByUserId) : nullptr;
      const backend::Value* of = visit ? visit->get(fields::kVisitedUserId) : nullptr;
      if (by && of && by->asString() == "me" && of->asString() == "u0") return true;
    }
    return false;
  })) << "the tap recorded a visit of the user shown";
  closeTopRoute();
  ASSERT_TRUE(pumpUntil([&] { return !find::byType<ProfileScreen>().exists(); }));
  settle();
  screen.pumpUntil([&] { return shown() == 1; },
                   std::chrono::milliseconds(c.reloads ? 10000 : 300));
  EXPECT_EQ(shown(), c.reloads ? 1u : 2u);
  EXPECT_TRUE(idle());
}

// Visits is the one list that keeps its records after the dialog closes.
INSTANTIATE_TEST_SUITE_P(AllLists, PeopleListsReloadTest,
                         ::testing::Values(ReloadCase{"liked me", true},
                                           ReloadCase{"visits", false},
                                           ReloadCase{"dislikes", true},
                                           ReloadCase{"blocks", true}),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) {
                           std::string name = info.param.kind;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST_F(PeopleListsTest, LikesDirectionsPageOnTheirOwn) {
  // 25 records of others liking "me", and three likes that "me" made. Each direction loads its own
  // first page: 20 and 3.
  seed(kindNamed("liked me"), 25);
  // Likes the signed-in user made, of users u100 on.
  for (int i = 0; i < 3; ++i) {
    const std::string user = "u" + std::to_string(100 + i);
    backend().addUser(user);
    backend().write(std::string(collections::kLikes) + "/m" + std::to_string(i),
                    {{fields::kLikedByUserId, "me"},
                     {fields::kLikedUserId, user},
                     {fields::kTimestamp, backend::Timestamp{1700000000 - i, 0}}});
  }
  showScreen(make<ProfileLikesScreen>({}));
  auto& likes = find::byType<ProfileLikesScreen>().state<ProfileLikesScreenState>();
  ASSERT_TRUE(pumpUntil([&] {
    return likes.records(ProfileLikesScreenState::kLikedMe) &&
           likes.records(ProfileLikesScreenState::kLiked);
  }));
  EXPECT_EQ(likes.records(ProfileLikesScreenState::kLikedMe)->size(), 20u);
  EXPECT_EQ(likes.records(ProfileLikesScreenState::kLiked)->size(), 3u);

  // Three switches leave the list of likes "me" made showing. The switches read nothing
  // themselves, so the single page read below is the one that logs 0.
  for (int i = 0; i < 3; ++i)
    likes.handleClick();
  EXPECT_FALSE(likes.likedState());
  likes._loadMoreUsers();
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));
  EXPECT_FALSE(likes.hasMore(ProfileLikesScreenState::kLiked));
  EXPECT_EQ(logged("load more users: 0"), 1) << "one page for three switches";
  EXPECT_EQ(likes.records(ProfileLikesScreenState::kLikedMe)->size(), 20u);

  // Switching back and paging reads the other direction's remaining 5, to 25. hasMore stays true
  // because only an empty page ends paging.
  likes.handleClick();
  likes._loadMoreUsers();
  ASSERT_TRUE(pumpUntil([&] { return idle() && shown() == 25; }));
  EXPECT_TRUE(likes.hasMore(ProfileLikesScreenState::kLikedMe));
}

}  // namespace
}  // namespace app
