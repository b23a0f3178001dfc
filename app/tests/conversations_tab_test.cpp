// The chats tab through the real clients on a temporary store: its rows (read or unread, text or
// image) under the announcement row, and what a tap on a row does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_root.h"
#include "constants/fields.h"
#include "screens/chat_screen.h"
#include "screens/profile_screen.h"
#include "tabs/conversations_tab.h"
#include "tabs/matches_tab.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/announcement_conversation_tile.h"
#include "widgets/custom_badge.h"
#include "widgets/loading_card.h"
#include "widgets/profile_card.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

backend::Timestamp minutesAgo(int minutes) {
  return backend::Timestamp::fromMillis(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          (std::chrono::system_clock::now() - std::chrono::minutes(minutes)).time_since_epoch())
          .count());
}

class ConversationsTabTest : public testing::ScreenTest {
 protected:
  void SetUp() override { backend().signIn("me", {{fields::kUserFullname, "Mia Chan"}}); }

  void summary(const std::string& other, const std::string& name, const std::string& type,
               const std::string& last, bool read, int minutes) {
    backend().write("Connections/me/Conversations/" + other,
                    {{fields::kUserId, other},
                     {fields::kUserFullname, name},
                     {fields::kUserPhotoLink, ""},
                     {fields::kMessageType, type},
                     {fields::kLastMessage, last},
                     {fields::kMessageRead, read},
                     {fields::kTimestamp, minutesAgo(minutes)}});
  }

  // The rows' tiles below the announcement row, top first.
  std::vector<const ListTile*> rows() {
    std::vector<const ListTile*> out;
    for (Element* e : find::byType<ListTile>().evaluate()) {
      const auto& tile = static_cast<const ListTile&>(e->widget());
      if (tile.props.key) out.push_back(&tile);
    }
    return out;
  }
};

TEST_F(ConversationsTabTest, WithoutConversationsOnlyTheEmptyStateShows) {
  showScreen(make<ConversationsTab>({}));
  ASSERT_TRUE(pumpUntilFound(find::text("No conversations yet")));
  EXPECT_FALSE(find::byType<AnnouncementConversationTile>().exists());
}

TEST_F(ConversationsTabTest, RowsShowReadAndUnreadTextAndImageNewestFirstUnderTheAnnouncements) {
  summary("ann", "Ann Lee", "text", "see you", false, 5);
  summary("bob", "Bob", "image", "", true, 10);
  summary("cat", "Cat Ng Too", "text", "ok", true, 60 * 3);
  showScreen(make<ConversationsTab>({}));
  ASSERT_TRUE(pumpUntilFound(find::text("Ann")));
  EXPECT_TRUE(find::byType<AnnouncementConversationTile>().exists());
  const auto tiles = rows();
  ASSERT_EQ(tiles.size(), 3u);
  // Unread: tinted and badged; read: neither.
  EXPECT_TRUE(tiles[0]->props.tileColor.has_value());
  EXPECT_TRUE(tiles[0]->props.trailing != nullptr);
  EXPECT_FALSE(tiles[1]->props.tileColor.has_value());
  EXPECT_TRUE(tiles[1]->props.trailing == nullptr);
  EXPECT_TRUE(find::text("see you\n5 minutes ago").exists());
  EXPECT_TRUE(find::text("Photo").exists());
  EXPECT_TRUE(find::text("Bob").exists());  // a name without a space shows whole
  EXPECT_TRUE(find::text("Cat").exists());
  EXPECT_TRUE(find::text("ok\n3 hours ago").exists());
  EXPECT_EQ(find::byType<CustomBadge>().count(), 1);
  // The announcement row comes first.
  EXPECT_LT(find::byType<AnnouncementConversationTile>().rect().top, find::text("Ann").rect().top);
}

TEST_F(ConversationsTabTest, ATapMarksReadAndOpensTheChatOrNothingWhenTheUserIsGone) {
  backend().addUser("ann", {{fields::kUserFullname, "Ann Lee"}});
  summary("ann", "Ann Lee", "text", "hi", false, 1);
  summary("zed", "Zed", "text", "bye", false, 2);  // no user document any more
  showScreen(make<ConversationsTab>({}));
  ASSERT_TRUE(pumpUntilFound(find::text("Zed")));

  tester().tap(find::text("Zed"));
  ASSERT_TRUE(pumpUntil([&] {
    return backend().read("Connections/me/Conversations/zed")->find(fields::kMessageRead)->asBool();
  }));
  // The user lookup is one more round trip after the read mark: wait for the progress dialog to
  // go rather than for a fixed span, which a loaded machine can outlast.
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).kinds().size() == 1; }));
  tester().pump(std::chrono::milliseconds(500));
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page));
  EXPECT_TRUE(find::text("Zed").exists());

  tester().tap(find::text("Ann"));
  ASSERT_TRUE(pumpUntilFound(find::byType<ChatScreen>()));
  EXPECT_EQ(find::byType<ChatScreen>().widget<ChatScreen>().props.user.userId, "ann");
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page, RouteKind::page));
  EXPECT_TRUE(
      backend().read("Connections/me/Conversations/ann")->find(fields::kMessageRead)->asBool());
}

TEST_F(ConversationsTabTest, MatchesShowACardPerFriendAndTapOpensTheChat) {
  backend().addUser("ann", {{fields::kUserFullname, "Ann Lee"}});
  backend().write("Connections/me/Matches/ann", {{fields::kTimestamp, minutesAgo(1)}});
  backend().write("Connections/me/Matches/gone", {{fields::kTimestamp, minutesAgo(2)}});
  showScreen(make<MatchesTab>({}));
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileCard>()));
  EXPECT_EQ(find::byType<ProfileCard>().count(), 1);
  EXPECT_EQ(find::byType<LoadingCard>().count(), 1);  // the friend whose account is gone
  tester().tap(find::byType<ProfileCard>());
  ASSERT_TRUE(pumpUntilFound(find::byType<ChatScreen>()));
  EXPECT_EQ(find::byType<ChatScreen>().widget<ChatScreen>().props.user.userId, "ann");

  // A long press opens the friend's profile with the like buttons and the Chat button.
  navigatorKey.currentState()->pop();
  ASSERT_TRUE(pumpUntil([&] { return !find::byType<ChatScreen>().exists(); }));
  tester().longPress(find::byType<ProfileCard>());
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileScreen>()));
  const ProfileScreen& profile = find::byType<ProfileScreen>().widget<ProfileScreen>();
  EXPECT_EQ(profile.props.user.userId, "ann");
  EXPECT_TRUE(profile.props.showLikeButtons);
  EXPECT_FALSE(profile.props.hideChatButton);
  EXPECT_FALSE(find::byType<ChatScreen>().exists());
}

TEST_F(ConversationsTabTest, WithoutMatchesTheFriendsTabSaysSo) {
  showScreen(make<MatchesTab>({}));
  ASSERT_TRUE(pumpUntilFound(find::text("No friends yet")));
}

}  // namespace
}  // namespace app
