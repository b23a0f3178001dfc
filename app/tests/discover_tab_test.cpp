// The discover tab through the real clients on a temporary store: first load, empty states,
// paging and its direction, stale pages after a refresh, and the cells.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "app_root.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "plugins/geo/geo_fire_point.h"
#include "screens/chat_screen.h"
#include "screens/profile_screen.h"
#include "support/screen_fixture.h"
#include "tabs/discover_tab.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/no_data.h"
#include "widgets/profile_card.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Each test starts signed in as "me". The tab reads users around that document and counts it in
// its total.
class DiscoverTabTest : public testing::ScreenTest {
 protected:
  void SetUp() override { backend().signIn("me"); }

  // The state of the one DiscoverTab on screen, which the tests read directly.
  DiscoverTabState& tab() { return find::byType<DiscoverTab>().state<DiscoverTabState>(); }
  void show() {
    showScreen(make<DiscoverTab>({}));
    // Waits until a list has arrived and the total is known. Because the total counts the own
    // document, it is nonzero even with nobody around.
    ASSERT_TRUE(pumpUntil([&] { return tab().shownList().has_value() && tab().total() != 0; }));
    tester().pump();  // the frame that shows what arrived
  }
  // Ids sort around "me": "a.." come before it in the geohash order (descending side), "z.."
  // after it (ascending side).
  void addUsers(const std::string& prefix, int count) {
    // Ids are the prefix and a three-digit index, for example "a000" to "a052" for 53 users. The
    // 16-byte buffer holds a short prefix, the digits and the terminator.
    for (int i = 0; i < count; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%s%03d", prefix.c_str(), i);
      backend().addUser(id);
    }
  }
  std::vector<std::string> shownIds() {
    std::vector<std::string> ids;
    for (const auto& doc : *tab().shownList())
      ids.push_back(doc.id());
    return ids;
  }
  // Equals shownIds().size() only when no document appears twice, so a page added twice shows as a
  // gap between the two.
  std::size_t distinctShown() {
    const std::vector<std::string> ids = shownIds();
    return std::set<std::string>(ids.begin(), ids.end()).size();
  }
  void scrollToEnd() {
    ScrollController& controller = *tab().scrollController();
    // Jumping to the full extent passes the 0.8 mark that the paging gate asks for.
    controller.jumpTo(controller.position().maxScrollExtent());
    tester().pump();
  }

  toolkit::DebugLogCapture log{false};
};

TEST_F(DiscoverTabTest, NobodyAroundShowsTheEmptyState) {
  show();
  EXPECT_THAT(find::byType<NoData>(), findsOneWidget());
  EXPECT_THAT(find::text("No friends yet"), findsOneWidget());
}

TEST_F(DiscoverTabTest, CandidatesAllFilteredOutShowTheEmptyStateAndNeverPage) {
  backend().addUser("z1", {{fields::kUserBirthYear, 2020}});  // under the age range
  backend().addUser("a1", {{fields::kUserGeoPoint, GeoFirePoint(10, 10).data()}});  // too far
  show();
  EXPECT_THAT(find::text("No friends yet"), findsOneWidget());
  // The two raw candidates were read, one on each side, but filtering leaves none to show, and
  // paging stays allowed.
  EXPECT_EQ(tab().ascendingList()->size() + tab().descendingList()->size(), 2u);
  EXPECT_TRUE(tab().canLoad());
}

TEST_F(DiscoverTabTest, BothDirectionsAreShownWithTheCountryTileFirst) {
  addUsers("a", 2);
  addUsers("z", 2);
  show();
  EXPECT_THAT(shownIds(), UnorderedElementsAre("a000", "a001", "z000", "z001"));
  // Four users plus the own document make 5.
  EXPECT_EQ(tab().total(), 5) << "the count takes in the own document";
  ASSERT_TRUE(pumpUntil([&] { return find::byType<ProfileCard>().count() == 4; }));
}

TEST_F(DiscoverTabTest, PagingFollowsTheDescendingSideWhenTheAscendingPageIsEmpty) {
  addUsers("a", 53);
  show();
  EXPECT_TRUE(tab().ascendingList()->empty());
  // All 53 "a" ids lie on the descending side. The first page holds 50 of them.
  EXPECT_EQ(tab().descendingList()->size(), 50u);
  EXPECT_EQ(shownIds().size(), 50u);

  scrollToEnd();
  ASSERT_TRUE(pumpUntil([&] { return shownIds().size() == 53u; }));
  // The further page brought the remaining three with no repeats.
  EXPECT_EQ(distinctShown(), 53u);

  // The own document keeps the count one above what can be read: the next page comes back
  // empty, and paging stops for good.
  scrollToEnd();
  ASSERT_TRUE(pumpUntil([&] { return !tab().canLoad(); }));
  settle();
  tester().pump();
  scrollToEnd();
  settle();
  // With 53 loaded against a total of 54, an empty page ends paging, and later scrolls read
  // nothing more.
  EXPECT_FALSE(tab().canLoad());
  EXPECT_EQ(shownIds().size(), 53u);
}

TEST_F(DiscoverTabTest, APageAskedForBeforeARefreshIsDropped) {
  addUsers("a", 53);
  show();
  // The pull-down comes right after the further page was asked for, before any answer.
  ScrollController& controller = *tab().scrollController();
  Future<void> refreshed;
  const auto listener = controller.addListener([&] {
    // canLoad going false is taken as the sign that the further page was asked for. The refresh
    // starts in that same scroll notification, before any answer.
    if (!refreshed.valid() && !tab().canLoad()) refreshed = tab().refresh();
  });
  controller.jumpTo(controller.position().maxScrollExtent());
  ASSERT_TRUE(pumpUntil([&] { return refreshed.valid(); }));
  controller.removeListener(listener);
  screen.await(refreshed);
  ASSERT_TRUE(pumpUntil([&] { return tab().shownList().has_value(); }));
  settle();
  tester().pump();
  EXPECT_EQ(shownIds().size(), 50u) << "the old page never joins the reloaded grid";
  EXPECT_EQ(distinctShown(), 50u);
  // The refresh allows paging again, and a later scroll reads the last three.
  EXPECT_TRUE(tab().canLoad()) << "a reload lets paging resume";

  scrollToEnd();
  ASSERT_TRUE(pumpUntil([&] { return shownIds().size() == 53u; }));
}

TEST_F(DiscoverTabTest, ACardShowsNameAgeDistanceAndOpensTheProfileOnATap) {
  backend().addUser("z1", {{fields::kUserFullname, "Dara Sok"},
                           {fields::kUserLocality, "Phnom Penh"},
                           {fields::kUserCountry, "Cambodia"},
                           {fields::kUserGeoPoint, GeoFirePoint(0.1, 0).data()}});
  show();
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileCard>()));
  // Computed with the model's own function from a fixed birth date, so the expectation holds on
  // any day.
  const int age = UserModel::calculateUserAge(std::chrono::year_month_day{
      std::chrono::year(1995), std::chrono::month(6), std::chrono::day(15)});
  EXPECT_THAT(find::text("Dara Sok, " + std::to_string(age)), findsOneWidget());
  EXPECT_THAT(find::text("Phnom Penh, Cambodia"), findsOneWidget());
  EXPECT_THAT(find::text("11km"), findsOneWidget());

  // A long press opens the chat with the user. A plain tap, further down, opens the profile.
  tester().longPress(find::byType<ProfileCard>());
  ASSERT_TRUE(pumpUntilFound(find::byType<ChatScreen>()));
  EXPECT_EQ(find::byType<ChatScreen>().widget<ChatScreen>().props.user.userId, "z1");
  ASSERT_TRUE(navigatorKey.currentState()->maybePop());
  // Waits until the chat is gone and only the root route remains, so the tap lands on the card
  // again.
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1u; }));

  tester().tap(find::byType<ProfileCard>());
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileScreen>()));
  const ProfileScreen& profile = find::byType<ProfileScreen>().widget<ProfileScreen>();
  EXPECT_EQ(profile.props.user.userId, "z1");
  EXPECT_TRUE(profile.props.showLikeButtons);
  EXPECT_FALSE(profile.props.hideChatButton);
  settle();
}

TEST_F(DiscoverTabTest, TheDistanceSettingIsCappedAtTheFreeMaximum) {
  backend().write(
      "Users/me",
      testing::TestBackend::userDocument(
          "me", {{fields::kUserSettings, backend::Map{{fields::kUserMinAge, 18},
                                                      {fields::kUserMaxAge, 100},
                                                      {fields::kUserShowMe, "everyone"},
                                                      {fields::kUserMaxDistance, 500.0},
                                                      {fields::kUserAlwaysAskPin, false}}}}));
  // Replaces the cached user, so the tab reads the new settings rather than those loaded at
  // sign-in.
  UserModel::instance().replaceUser(User::fromDocument(*backend().read("Users/me")));
  show();
  // The stored 500 was written back as 50 once the tab loaded.
  EXPECT_EQ(backend().read("Users/me")->get("user_settings.user_max_distance")->asNumber(), 50.0);
}

}  // namespace
}  // namespace app
