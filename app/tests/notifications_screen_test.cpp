// The notification list through the real clients on a temporary store: row titles and ages,
// the read mark stored before a tap acts, what each type does, and delete-all.

#include <gtest/gtest.h>

#include <chrono>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "screens/notifications_screen.h"
#include "screens/profile_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/custom_badge.h"
#include "widgets/no_data.h"

namespace app {
namespace {

using namespace toolkit;
using namespace std::chrono_literals;

// Signs in "me" and stores the user "ann", the sender id of every notification written below, so
// taps that open a profile have a user to load.
class NotificationsScreenTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    backend().signIn("me");
    backend().addUser("ann", {{fields::kUserFullname, "Ann Lee"}});
  }

  static std::string path(const std::string& id) {
    return std::string(collections::kNotifications) + "/" + id;
  }
  // Writes a notification to "me" from "ann", with the given shown sender name and a timestamp age
  // before now in milliseconds; unread unless read is passed.
  void notification(const std::string& id, const std::string& type, const std::string& sender,
                    const std::string& message, std::chrono::seconds age, bool read = false) {
    const auto when = std::chrono::system_clock::now() - age;
    backend().write(
        path(id),
        {{fields::kNReceiverId, "me"},
         {fields::kNType, type},
         {fields::kNSenderId, "ann"},
         {fields::kNSenderFullname, sender},
         {fields::kNMessage, message},
         {fields::kNRead, read},
         {fields::kTimestamp,
          backend::Timestamp::fromMillis(
              std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch())
                  .count())}});
  }
  // The state of the single NotificationsScreen in the tree, so tests can call onRowTap directly.
  NotificationsState& state() {
    return find::byType<NotificationsScreen>().state<NotificationsState>();
  }
  // Route count on the app navigator; tests record it before acting and compare it afterwards.
  int routes() { return static_cast<int>(navigatorKey.currentState()->routes().size()); }
  void remove(const std::string& docPath) {
    // Deletes through the held user's store and waits until the delete completes.
    screen.await(UserModel::instance().documents().doc(docPath).deleteDocument());
  }
};

TEST_F(NotificationsScreenTest, TitlesAgesAndUnreadMarks) {
  notification("n1", "like", "Ann Lee", "liked you", 30s);
  notification("n2", "alert", "Team Orvella", "Maintenance tonight", 3h, true);
  notification("n3", "visit", "Bo", "visited you", 5 * 24h, true);
  showScreen(make<NotificationsScreen>({}));
  // "Ann Lee" is shown as its first word; the next two checks cover the cases where the name stays
  // whole.
  ASSERT_TRUE(pumpUntilFound(find::text("Ann")));
  EXPECT_TRUE(find::text("Team Orvella").exists()) << "an alert keeps the whole name";
  EXPECT_TRUE(find::text("Bo").exists()) << "a name without a space stays whole";
  // Each subtitle is the message, a newline, then the age: 30 s reads "a moment ago", 3 h "3 hours
  // ago" and 5 × 24 h "5 days ago".
  EXPECT_TRUE(find::text("liked you\na moment ago").exists());
  EXPECT_TRUE(find::text("Maintenance tonight\n3 hours ago").exists());
  EXPECT_TRUE(find::text("visited you\n5 days ago").exists());
  // Only n1 was written unread.
  EXPECT_EQ(find::byType<CustomBadge>().count(), 1) << "only the unread row has the badge";
}

TEST_F(NotificationsScreenTest, NoNotificationsShowTheBell) {
  showScreen(make<NotificationsScreen>({}));
  ASSERT_TRUE(pumpUntilFound(find::byType<NoData>()));
  EXPECT_EQ(find::byType<NoData>().widget<NoData>().props.iconName, "bell_icon");
}

TEST_F(NotificationsScreenTest, TapStoresTheReadMarkAndActsByType) {
  notification("like", "like", "Ann Lee", "liked you", 60s);
  notification("visit", "visit", "Ann Lee", "visited you", 120s);
  notification("alert", "alert", "Team", "Read the rules", 180s);
  notification("message", "message", "Ann Lee", "hello", 240s);
  showScreen(make<NotificationsScreen>({}));
  ASSERT_TRUE(pumpUntilFound(find::text("Team")));
  // Baseline route count; each case must return to it before the next case runs.
  const int base = routes();

  struct Case {
    const char* id;
    std::function<bool()> opened;
  };
  const Case cases[] = {
      {"like", [] { return find::byType<ProfileScreen>().exists(); }},
      {"visit", [] { return find::byType<ProfileScreen>().exists(); }},
      {"alert", [] { return find::text("Read the rules").exists(); }},
      {"message", [] { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // onRowTap is awaited, so the read mark must already be stored when it completes, before any
    // navigation is checked.
    screen.await(state().onRowTap(backend().snapshot(path(c.id))));
    EXPECT_EQ(backend().read(path(c.id))->get(fields::kNRead)->asBool(), true);
    if (std::string(c.id) == "message") {
      settle();
      // A predicate that is never true makes this pump for the whole 200 ms, giving any navigation
      // time to happen.
      screen.pumpUntil([] { return false; }, 200ms);
      EXPECT_EQ(routes(), base) << "a message row opens nothing";
      continue;
    }
    ASSERT_TRUE(pumpUntil(c.opened));
    // Pops the opened screen so the next case starts from the same stack.
    navigatorKey.currentState()->pop();
    ASSERT_TRUE(pumpUntil([&] { return routes() == base; }));
  }
}

TEST_F(NotificationsScreenTest, AFailedReadMarkActsOnNothing) {
  notification("gone", "like", "Ann Lee", "liked you", 60s);
  showScreen(make<NotificationsScreen>({}));
  ASSERT_TRUE(pumpUntilFound(find::text("Ann")));
  // Taken while the document still exists; once it is deleted, the read-mark update inside
  // onRowTap fails, and the tap must throw without navigating.
  const backend::DocumentSnapshot row = backend().snapshot(path("gone"));
  const int base = routes();
  remove(path("gone"));
  EXPECT_THROW(screen.await(state().onRowTap(row)), std::exception);
  settle();
  EXPECT_EQ(routes(), base);
  EXPECT_FALSE(find::byType<ProfileScreen>().exists());
}

TEST_F(NotificationsScreenTest, ALikeFromAMissingUserOpensNothing) {
  remove("Users/ann");
  notification("n1", "like", "Ann Lee", "liked you", 60s);
  showScreen(make<NotificationsScreen>({}));
  ASSERT_TRUE(pumpUntilFound(find::text("Ann")));
  const int base = routes();
  screen.await(state().onRowTap(backend().snapshot(path("n1"))));
  // The missing sender shows up as an error the tester collects, and no route is pushed.
  ASSERT_TRUE(pumpUntil([&] { return !tester().takeErrors().empty(); }));
  EXPECT_EQ(routes(), base);
}

TEST_F(NotificationsScreenTest, DeleteAllLeavesTheRouteStackAsBefore) {
  // Runs once with two rows and once with an empty list; each run shows a fresh screen.
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty list" : "two notifications");
    if (!empty) {
      notification("n1", "like", "Ann Lee", "liked you", 60s);
      notification("n2", "visit", "Ann Lee", "visited you", 60s);
    }
    showScreen(make<NotificationsScreen>({}));
    ASSERT_TRUE(pumpUntilFound(empty ? find::byType<NoData>() : find::text("Ann")));
    const int base = routes();
    // The icon button opens the confirmation, and DELETE confirms it.
    tester().tap(find::byType<IconButton>());
    ASSERT_TRUE(pumpUntilFound(find::text("DELETE")));
    tester().tap(find::text("DELETE"));
    // Success means the store is empty, the dialog is closed so the route count is back to base,
    // and the empty state is shown.
    ASSERT_TRUE(pumpUntil([&] {
      return backend().idsIn(collections::kNotifications).empty() && routes() == base &&
             find::byType<NoData>().exists();
    }));
    EXPECT_TRUE(tester().takeErrors().empty());
  }
}

}  // namespace
}  // namespace app
