// The announcement room through the real clients on a temporary store: the unseen check against
// the stored seen time, the tile's badge across a visit, and the room with its composer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "packages/os/preferences.h"
#include "screens/announcement_chat_screen.h"
#include "tests/picked_photo.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/controls/icons.h"
#include "toolkit/images/image_view.h"
#include "toolkit/images/raw_image.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/announcement_conversation_tile.h"
#include "widgets/announcement_message_card.h"
#include "widgets/custom_badge.h"

namespace app {
namespace {

using namespace toolkit;

// The seconds part of every announcement time in these tests. In milliseconds a time is kSeconds *
// 1000 plus the nanoseconds divided by one million, rounded down.
constexpr std::int64_t kSeconds = 1'760'000'000;

// Drives the announcement tile and room against the temporary store and the device preferences.
class AnnouncementRoomTest : public testing::ScreenTest {
 protected:
  // Writes a text announcement with a fixed author. With no stamp the document gets no timestamp
  // field at all.
  void post(const std::string& id, const std::string& text, std::optional<backend::Value> stamp) {
    backend::Map doc{{fields::kAnnouncementType, "text"},
                     {fields::kAnnouncementText, text},
                     {fields::kImageUrl, ""},
                     {fields::kAuthorName, "Admin Team"},
                     {fields::kAuthorId, "admin"}};
    if (stamp) doc.set(fields::kTimestamp, *stamp);
    backend().write(std::string(collections::kGlobalAnnouncements) + "/" + id, std::move(doc));
  }

  // Stores the seen time in milliseconds under the tile's key, or removes the key so the "never
  // seen" case can be tested.
  void storeSeen(std::optional<std::int64_t> millis) {
    auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
    if (millis) {
      screen.await(prefs->setInt(kLatestAnnouncementSeenKey, *millis));
    } else {
      screen.await(prefs->remove(kLatestAnnouncementSeenKey));
    }
  }

  // Runs the tile state's own unseen check directly, without building the tile.
  bool checkNow() {
    return screen.await(_AnnouncementConversationTileState::_checkForNewAnnouncements());
  }
};

TEST_F(AnnouncementRoomTest, TheUnseenCheckComparesWholeMillisecondsWithTheStoredTime) {
  backend().signIn("me");
  // With no announcement stored, the check answers false even though no seen time is stored yet.
  EXPECT_FALSE(checkNow()) << "no announcement at all";

  // 999,999 ns are under one millisecond: the time is kSeconds * 1000 exactly.
  post("a1", "hello", backend::Value(backend::Timestamp{kSeconds, 999'999}));
  struct Case {
    std::optional<std::int64_t> seen;
    bool unseen;
  };
  // Unseen holds exactly when the stored time is absent or below the announcement's millisecond
  // time. For example, kSeconds * 1000 - 1 is unseen, while kSeconds * 1000 and kSeconds * 1000 +
  // 1 are seen.
  const Case cases[] = {
      {std::nullopt, true},         {0, true},
      {kSeconds * 1000 - 1, true},  {kSeconds * 1000, false},
      {kSeconds * 1000 + 1, false},
  };
  for (const Case& c : cases) {
    // Each case overwrites or removes the value left by the case before it.
    storeSeen(c.seen);
    EXPECT_EQ(checkNow(), c.unseen) << (c.seen ? std::to_string(*c.seen) : "absent");
  }
}

TEST_F(AnnouncementRoomTest, ABadgeShowsUntilTheRoomWasOpenedAndClosed) {
  backend().signIn("me");
  // 500,000,000 ns is 500 ms, so this announcement's time is kSeconds * 1000 + 500.
  post("a1", "Welcome to the service", backend::Value(backend::Timestamp{kSeconds, 500'000'000}));
  // No stored seen time, so the tile must show its badge.
  storeSeen(std::nullopt);
  showScreen(make<Scaffold>({.body = make<AnnouncementConversationTile>()}));
  ASSERT_TRUE(pumpUntilFound(find::byType<CustomBadge>()));

  tester().tap(find::text("Announcements"));
  ASSERT_TRUE(pumpUntilFound(find::text("Welcome to the service")));
  auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
  // Opening the room stores the newest announcement's time: kSeconds * 1000 + 500 from the stamp
  // above.
  EXPECT_EQ(prefs->getInt(kLatestAnnouncementSeenKey), kSeconds * 1000 + 500);
  EXPECT_FALSE(find::byType<TextField>().exists()) << "no composer for a user";

  // Closes the room and returns to the tile.
  navigatorKey.currentState()->pop();
  ASSERT_TRUE(pumpUntil([&] {
    return find::byType<AnnouncementConversationTile>().exists() &&
           !find::byType<AnnouncementMessageCard>().exists();
  }));
  // The badge goes once the room has been seen and closed.
  ASSERT_TRUE(pumpUntil([&] { return !find::byType<CustomBadge>().exists(); }));
  // After everything settles, one more frame checks that the badge does not come back.
  settle();
  tester().pump();
  EXPECT_FALSE(find::byType<CustomBadge>().exists());
}

TEST_F(AnnouncementRoomTest, AnAdministratorPostsATrimmedTextThatShowsNewestAtTheBottom) {
  backend().signIn("boss", {{"isAdmin", true}});
  post("a1", "older", backend::Value(backend::Timestamp{kSeconds, 0}));
  showScreen(make<AnnouncementChatScreen>());
  ASSERT_TRUE(pumpUntilFound(find::text("older")));
  // A text of only spaces must not count as composing.
  tester().enterText(find::byType<TextField>(), "   ");
  tester().pump();
  EXPECT_FALSE(
      find::byType<AnnouncementChatScreen>().state<_AnnouncementChatScreenState>().isComposing())
      << "nothing blank goes to every user";
  // Padded text; both the card and the stored document are expected to hold it trimmed.
  tester().enterText(find::byType<TextField>(), "  Maintenance tonight  ");
  tester().pump();
  tester().tap(find::byIcon(Icons::send));
  ASSERT_TRUE(pumpUntilFound(find::text("Maintenance tonight")));
  // The new post lies lower on screen than the older one, so the newest shows at the bottom.
  EXPECT_GT(find::text("Maintenance tonight").rect().top, find::text("older").rect().top);
  ASSERT_TRUE(
      pumpUntil([&] { return backend().idsIn(collections::kGlobalAnnouncements).size() == 2; }));
  for (const std::string& id : backend().idsIn(collections::kGlobalAnnouncements)) {
    // Skips the seeded announcement; the only other id is the new post.
    if (id == "a1") continue;
    const backend::Map doc =
        *backend().read(std::string(collections::kGlobalAnnouncements) + "/" + id);
    EXPECT_EQ(doc.find(fields::kAnnouncementType)->asString(), "text");
    EXPECT_EQ(doc.find(fields::kAnnouncementText)->asString(), "Maintenance tonight");
    EXPECT_EQ(doc.find(fields::kImageUrl)->asString(), "");
    EXPECT_EQ(doc.find(fields::kAuthorName)->asString(), "Admin Team");
    EXPECT_EQ(doc.find(fields::kAuthorId)->asString(), "boss");
    // Once stored, the time is a real Timestamp value.
    EXPECT_TRUE(doc.find(fields::kTimestamp)->is<backend::Timestamp>());
  }
}

TEST_F(AnnouncementRoomTest, AnAdministratorPostsAPickedImageWithoutText) {
  backend().signIn("boss", {{"isAdmin", true}});
  // Provides the photo the image picker returns, at poster.png in the backend's folder.
  testing::PickedPhoto photo(tester(), backend().dir() / "poster.png", colors::white);
  showScreen(make<AnnouncementChatScreen>());
  ASSERT_TRUE(pumpUntilFound(find::text("No announcements yet.")));
  // Typed text is not sent with the image: the stored text below is empty.
  tester().enterText(find::byType<TextField>(), "typed but not sent");
  tester().pump();
  tester().tap(testing::PickedPhoto::cameraButton());
  ASSERT_TRUE(pumpUntilFound(find::text("Gallery")));
  tester().tap(find::text("Gallery"));

  // The sheet and the progress dialog close once the post is stored.
  ASSERT_TRUE(pumpUntil([&] {
    return find::byType<AnnouncementMessageCard>().exists() &&
           routesOf(tester()).kinds() == std::vector<RouteKind>{RouteKind::page};
  }));
  const std::vector<std::string> ids = backend().idsIn(collections::kGlobalAnnouncements);
  // Exactly one announcement: the image post alone, with no separate text post.
  ASSERT_EQ(ids.size(), 1u);
  const backend::Map doc =
      *backend().read(std::string(collections::kGlobalAnnouncements) + "/" + ids[0]);
  const std::string link = doc.find(fields::kImageUrl)->asString();
  // The link uses the store's own scheme rather than a web address, and it names the announcements
  // folder.
  EXPECT_TRUE(link.starts_with("orvella-store://")) << link;
  EXPECT_NE(link.find("announcements"), std::string::npos) << link;
  EXPECT_EQ(doc.find(fields::kAnnouncementType)->asString(), "image");
  EXPECT_EQ(doc.find(fields::kAnnouncementText)->asString(), "");
  EXPECT_EQ(doc.find(fields::kAuthorId)->asString(), "boss");
  // The card shows the same link that was stored.
  EXPECT_EQ(
      find::byType<AnnouncementMessageCard>().widget<AnnouncementMessageCard>().props.imageUrl,
      link);
  // The image is really loaded from the store into a raw image, not replaced by the broken-image
  // icon.
  ASSERT_TRUE(pumpUntilFound(
      find::descendant({find::byType<CachedNetworkImage>(), find::byType<RawImage>()})));
  EXPECT_FALSE(find::byIcon(Icons::brokenImage).exists());
}

TEST_F(AnnouncementRoomTest, AnEmptyRoomSaysSo) {
  backend().signIn("me");
  showScreen(make<AnnouncementChatScreen>());
  ASSERT_TRUE(pumpUntilFound(find::text("No announcements yet.")));
}

// The card checks run with no store data: each case builds a card straight from its props.
TEST_F(AnnouncementRoomTest, CardsShowImageOrTextOnceAndThePendingTimeAsDots) {
  struct Case {
    AnnouncementMessageCard::Props props;
    int images;
    int texts;
  };
  // An image is shown only for an image card with a non-empty link. An empty or absent link, or a
  // text card with a link, shows only the text. An empty text card shows neither, and every card
  // shows the pending time "..." exactly once.
  const Case cases[] = {
      {{.isImage = true, .imageUrl = "https://x/a.png", .text = "caption", .timeText = "..."},
       1,
       1},
      {{.isImage = true, .imageUrl = "", .text = "only text", .timeText = "..."}, 0, 1},
      {{.isImage = true, .imageUrl = std::nullopt, .text = "only text", .timeText = "..."}, 0, 1},
      {{.isImage = false, .imageUrl = "https://x/a.png", .text = "words", .timeText = "..."}, 0, 1},
      {{.isImage = false, .text = "", .timeText = "..."}, 0, 0},
  };
  backend().signIn("me");
  WidgetList cards;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    AnnouncementMessageCard::Props props = cases[i].props;
    // A key per card lets each card's descendants be searched on their own.
    props.key = valueKey("card" + std::to_string(i));
    cards.push_back(make<AnnouncementMessageCard>(props));
  }
  // The scroll view lets all cards lay out even when together they are taller than the screen.
  showScreen(make<Scaffold>(
      {.body = make<SingleChildScrollView>({.child = make<Column>({.children = cards})})}));
  tester().pump();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Finder card = find::byKey(valueKey("card" + std::to_string(i)));
    EXPECT_EQ(find::descendant({card, find::byType<CachedNetworkImage>()}).count(), c.images) << i;
    const std::string text = c.props.text.value_or("");
    // An empty text is not counted, since there is no text to look for.
    if (!text.empty()) {
      EXPECT_EQ(find::descendant({card, find::text(text)}).count(), c.texts) << i;
    }
    EXPECT_EQ(find::descendant({card, find::text("...")}).count(), 1) << i;
  }
}

}  // namespace
}  // namespace app
