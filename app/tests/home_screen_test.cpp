// The home screen through the real clients on a temporary store: the two unread counters, the
// tab lifecycle and the user-document stream.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "screens/home_screen.h"
#include "support/screen_fixture.h"
#include "tabs/discover_tab.h"
#include "tabs/profile_tab.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/notification_counter.h"

namespace app {
namespace {

using namespace toolkit;

class HomeScreenTest : public testing::ScreenTest {
 protected:
  // Each test runs signed in as "me", the receiver that the notification and conversation helpers
  // write for.
  void SetUp() override { backend().signIn("me"); }

  HomeScreenState& home() { return find::byType<HomeScreen>().state<HomeScreenState>(); }

  void notification(const std::string& id, std::optional<bool> read) {
    backend::Map doc{{fields::kNReceiverId, "me"},
                     {fields::kTimestamp, backend::Timestamp{1700000000, 0}}};
    // The read flag is written only when given, so nullopt produces a document with no such field.
    if (read) doc.set(fields::kNRead, *read);
    backend().write(std::string(collections::kNotifications) + "/" + id, doc);
  }
  void conversation(const std::string& with, std::optional<bool> read) {
    backend::Map doc{{fields::kUserId, with},
                     {fields::kTimestamp, backend::Timestamp{1700000000, 0}}};
    if (read) doc.set(fields::kMessageRead, *read);
    // Conversations are stored under the signed-in user, keyed by the other user's id, with read
    // written only when given.
    backend().write("Connections/me/Conversations/" + with, doc);
  }
  // The badge text of the counter on the tab's icon, or nothing when the icon is bare.
  std::optional<std::string> badges() {
    const Finder counters = find::byType<NotificationCounter>();
    if (!counters.exists()) return std::nullopt;
    std::string all;
    // Counters are joined with spaces in the order the finder returns them. Here that gives "12
    // 1": the notifications badge, then the conversations badge.
    for (int i = 0; i < counters.count(); ++i) {
      if (!all.empty()) all += " ";
      all += std::to_string(counters.at(i).widget<NotificationCounter>().props.count);
    }
    return all;
  }

  toolkit::DebugLogCapture log{false};
};

TEST_F(HomeScreenTest, CountersCountOnlyDocumentsMarkedUnread) {
  showScreen(make<HomeScreen>({}));
  // The wait ends once the first notification count is present. With nothing unread, no counter
  // widget is shown at all.
  ASSERT_TRUE(pumpUntil([&] { return home().unreadNotifications().has_value(); }));
  EXPECT_EQ(badges(), std::nullopt) << "no unread item: bare icons";

  struct Step {
    const char* what;
    std::function<void()> change;
    std::optional<int> notifications;
    std::optional<int> conversations;
  };
  // Only an explicit false counts as unread. A read item and one without the field leave both
  // counters at 0. The last step adds eleven unread notifications to n3, which makes 12.
  const Step steps[] = {
      {"a read notification", [&] { notification("n1", true); }, 0, 0},
      {"one without the field", [&] { notification("n2", std::nullopt); }, 0, 0},
      {"one unread", [&] { notification("n3", false); }, 1, 0},
      {"a chat without the field", [&] { conversation("u1", std::nullopt); }, 1, 0},
      {"an unread chat", [&] { conversation("u2", false); }, 1, 1},
      {"twelve unread",
       [&] {
         for (int i = 0; i < 11; ++i)
           notification("m" + std::to_string(i), false);
       },
       12, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Both counters are checked together, because a change reaches them asynchronously and in no
    // fixed order.
    ASSERT_TRUE(pumpUntil([&] {
      return home().unreadNotifications() == step.notifications &&
             home().unreadConversations() == step.conversations;
    }));
  }
  // The extra pump lets the badges rebuild from the final counts before they are read.
  tester().pump();
  EXPECT_EQ(badges(), "12 1");
  EXPECT_THAT(
      find::descendant({.of = find::byType<NotificationCounter>(), .matching = find::text("12")}),
      findsOneWidget());
}

TEST_F(HomeScreenTest, OpensOnDiscoverAndATabSelectedAgainStartsAfresh) {
  showScreen(make<HomeScreen>({}));
  // Discover is index 0 and Profile is index 4. Leaving a tab ends its state, and selecting it
  // again builds a new DiscoverTab whose lifetime is alive while the first one stays dead.
  EXPECT_EQ(home().selectedIndex(), 0);
  ASSERT_TRUE(pumpUntil([&] {
    return find::byType<DiscoverTab>().state<DiscoverTabState>().shownList().has_value();
  }));
  const Lifetime first = find::byType<DiscoverTab>().state<DiscoverTabState>().lifetime();

  tester().tap(find::text("Profile"));
  tester().pump();
  EXPECT_EQ(home().selectedIndex(), 4);
  EXPECT_THAT(find::byType<DiscoverTab>(), findsNothing());
  EXPECT_FALSE(first.alive()) << "leaving the tab ends its state";
  EXPECT_THAT(find::byType<ProfileTab>(), findsOneWidget());

  tester().tap(find::text("Discover"));
  tester().pump();
  ASSERT_THAT(find::byType<DiscoverTab>(), findsOneWidget());
  EXPECT_TRUE(find::byType<DiscoverTab>().state<DiscoverTabState>().lifetime().alive());
  EXPECT_FALSE(first.alive()) << "the tab shown again is a new one";
  // Lets the new tab's loads finish before teardown.
  settle();
}

TEST_F(HomeScreenTest, TheUserDocumentFeedsTheModelOnlyWhileTheScreenIsOpen) {
  showScreen(make<HomeScreen>({}));
  backend().write("Users/me", testing::TestBackend::userDocument(
                                  "me", {{fields::kUserFullname, "Renamed Once"}}));
  // While HomeScreen is mounted, a write to the user document reaches UserModel. Deleting the
  // document keeps the last user as it was.
  ASSERT_TRUE(pumpUntil([] { return UserModel::instance().user().fullname == "Renamed Once"; }));

  // A document that is gone changes nothing.
  backend().await(backend().db.doc("Users/me").deleteDocument());
  settle();
  EXPECT_EQ(UserModel::instance().user().fullname, "Renamed Once");

  // Replacing the screen ends the user stream, so a later rename is not applied even after 200 ms
  // of pumping.
  showScreen(make<SizedBox>({}));
  EXPECT_FALSE(UserModel::instance().hasUserStream());
  backend().write("Users/me", testing::TestBackend::userDocument(
                                  "me", {{fields::kUserFullname, "Renamed Later"}}));
  settle();
  tester().pump(std::chrono::milliseconds(200));
  settle();
  EXPECT_EQ(UserModel::instance().user().fullname, "Renamed Once");
}

}  // namespace
}  // namespace app
