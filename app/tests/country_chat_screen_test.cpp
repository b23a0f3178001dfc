// The country room through the real clients on a temporary store: the send table, the paging of
// older messages, the seam between the live page and the older pages, and hidden senders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "dialogs/scaffold_message.h"
#include "screens/country_chat_screen.h"
#include "screens/profile_screen.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/controls/icons.h"
#include "toolkit/input/clipboard.h"
#include "toolkit/input/editable_text.h"
#include "toolkit/input/keys.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/chat_message.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::IsEmpty;

// Room TH's message collection, where each test seeds messages and counts stored ones.
constexpr char kRoom[] = "CountryChatMessages/TH/messages";

class CountryChatScreenTest : public testing::ScreenTest {
 protected:
  void SetUp() override { backend().signIn("me", {{fields::kUserFullname, "Mia Chan"}}); }

  // `count` messages from `sender`, one second apart, the newest `newestSecondsAgo` old.
  void seed(int count, const std::string& sender = "ann", int first = 0) {
    // Sixty seconds before the store's clock. Message n gets this time minus (500 - n) seconds:
    // n=0 is 500 s older, n=84 is 416 s older. Higher n is newer, and ids m1000+n sort the same
    // way. `first` continues the numbering, so a later call adds newer messages.
    const std::int64_t now = backend::Timestamp::now().toMillis() - 60'000;
    for (int i = 0; i < count; ++i) {
      const int n = first + i;
      backend().write(
          std::string(kRoom) + "/m" + std::to_string(1000 + n),
          {{fields::kRoomId, "TH"},
           {fields::kSenderUserId, sender},
           {fields::kSenderName, "Ann"},
           {fields::kSenderPhotoLink, ""},
           {fields::kMessageText, "message " + std::to_string(n)},
           {fields::kStatus, "active"},
           {fields::kCreatedAt, backend::Timestamp::fromMillis(now - 1000 * (500 - n))}});
    }
  }

  // Returns once the screen shows either the message list or the empty-room greeting button.
  void openRoom() {
    showScreen(make<CountryChatScreen>(
        {.roomId = "TH", .roomName = "Orvella Thailand", .countryCode = "TH"}));
    ASSERT_TRUE(pumpUntil([&] {
      return find::byType<CountryChatScreen>().exists() &&
             (find::byType<ListView>().exists() || find::text("Send your first message").exists());
    }));
  }

  // The screen's state, used to read the shown messages, the paging flags and the hidden senders.
  CountryChatScreenState& state() {
    return find::byType<CountryChatScreen>().state<CountryChatScreenState>();
  }
  std::size_t shown() { return state().shownMessages().size(); }

  // Replaces the field's whole text, then pumps one frame so that the send button state follows.
  void type(const std::string& text) {
    tester().enterText(find::byType<TextField>(), text);
    tester().pump();
  }
  std::string fieldText() {
    return find::byType<EditableText>().widget<EditableText>().props.controller->text();
  }
};

// Maps a send failure's text to a notice. RATE_LIMITED gets a fixed warning text in the warning
// colour. MUTED and VALIDATION lose their prefix, and only the first VALIDATION prefix is cut.
// Anything else, empty text included, gets the generic failure text. Every case except the rate
// limit uses the error colour.
TEST(RoomSendNotice, EachRefusalHasItsTextAndColour) {
  struct Case {
    std::string failure;
    std::string text;
    Color color;
  };
  const Case cases[] = {
      {"RATE_LIMITED: You are sending messages too fast. Please wait a moment.",
       "Slow down \u2014 you are sending too fast.", kMessageWarningColor},
      {"MUTED: You are muted in this chat room.", "You are muted in this chat room.",
       kMessageErrorColor},
      {"VALIDATION: Message exceeds 500 character limit", "Message exceeds 500 character limit",
       kMessageErrorColor},
      {"VALIDATION: a VALIDATION: b", "a VALIDATION: b", kMessageErrorColor},
      {"unavailable: the store is closed", "Failed to send message. Please try again.",
       kMessageErrorColor},
      {"", "Failed to send message. Please try again.", kMessageErrorColor},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roomSendNotice(c.failure), (RoomSendNotice{c.text, c.color})) << c.failure;
  }
}

// An empty room shows a greeting with the room name. Its button gives the input field focus.
TEST_F(CountryChatScreenTest, AnEmptyRoomGreetsAndItsButtonFocusesTheField) {
  openRoom();
  EXPECT_TRUE(find::text("Welcome to Orvella Thailand").exists());
  tester().tap(find::text("Send your first message"));
  tester().pump();
  EXPECT_TRUE(find::byType<EditableText>().widget<EditableText>().props.focusNode->hasFocus());
}

TEST_F(CountryChatScreenTest, TheSendTableBlankLimitAndRefusals) {
  openRoom();
  // Only blanks: nothing happens.
  type("   ");
  // Blank text disables sending, and _sendMessage returns an already completed future.
  EXPECT_FALSE(state().sendEnabled());
  EXPECT_EQ(state()._sendMessage().isCompleted(), true);
  settle();
  EXPECT_THAT(backend().idsIn(kRoom), IsEmpty());

  // Shift+Enter breaks the line; nothing is sent.
  type("two");
  tester().sendKey(keys::enter, kModifierShift);
  tester().pump();
  EXPECT_EQ(fieldText(), "two\n");
  settle();
  EXPECT_THAT(backend().idsIn(kRoom), IsEmpty());

  // 498 letters and one emoji (two UTF-16 units) are exactly 500: sent, trimmed.
  const std::string exactly500 = std::string(498, 'a') + "\U0001F600";
  // The blanks around the text are trimmed before measuring. The stored text is exactly the 500
  // units.
  type("  " + exactly500 + "  ");
  tester().sendKey(keys::enter);
  ASSERT_TRUE(pumpUntil([&] { return backend().idsIn(kRoom).size() == 1; }));
  const std::string id = backend().idsIn(kRoom).front();
  EXPECT_EQ(backend().read(std::string(kRoom) + "/" + id)->find(fields::kMessageText)->asString(),
            exactly500);

  // 501 units: refused here, the text stays in the field.
  const std::string units501 = std::string(499, 'a') + "\U0001F600";
  // The screen refuses this itself, with its own notice text. The field keeps the text and the
  // store gets nothing.
  type(units501);
  tester().tap(find::byIcon(Icons::send));
  tester().pump();
  EXPECT_EQ(snackBarsOf(tester()).currentText(), "Message too long (max 500 characters)");
  EXPECT_EQ(fieldText(), units501);
  EXPECT_EQ(backend().idsIn(kRoom).size(), 1u);

  // Within 3 s of the last message: rate limited (orange), the field already cleared.
  scaffoldMessengerKey.currentState()->clearSnackBars();
  type("again");
  tester().tap(find::byIcon(Icons::send));
  // The previous send is still under 3 s old, so the store refuses. The field was cleared at send
  // time and stays cleared after the refusal.
  ASSERT_TRUE(pumpUntil([&] {
    return snackBarsOf(tester()).currentText() == "Slow down \u2014 you are sending too fast.";
  }));
  EXPECT_EQ(fieldText(), "");
  EXPECT_EQ(snackBarsOf(tester()).current->bar->props.backgroundColor, kMessageWarningColor);
}

TEST_F(CountryChatScreenTest, AMutedSenderIsToldInRedAndNothingIsStored) {
  // A null muted_until is a mute without end.
  backend().write("CountryChatMutes/me_TH", {{fields::kMutedUntil, nullptr}});
  openRoom();
  type("let me talk");
  tester().sendKey(keys::enter);
  ASSERT_TRUE(pumpUntil(
      [&] { return snackBarsOf(tester()).currentText() == "You are muted in this chat room."; }));
  EXPECT_EQ(snackBarsOf(tester()).current->bar->props.backgroundColor, kMessageErrorColor);
  EXPECT_THAT(backend().idsIn(kRoom), IsEmpty());
}

// 85 messages: the live page shows 50 and an older page adds 30. A second call while one page is
// loading is ignored. The next page has only 5, fewer than 30, which ends paging, and later calls
// start nothing. A retry drops the older pages and shows only the live 50 again, with paging
// possible again.
TEST_F(CountryChatScreenTest, OlderPagesLoadOneAtATimeEndOnAShortPageAndARetryStartsOver) {
  seed(85);
  openRoom();
  ASSERT_EQ(shown(), 50u);
  state()._loadOlderMessages();
  state()._loadOlderMessages();  // while one is in flight: nothing more
  EXPECT_TRUE(state().loadingOlder());
  ASSERT_TRUE(pumpUntil([&] { return !state().loadingOlder(); }));
  EXPECT_EQ(shown(), 80u);
  EXPECT_TRUE(state().moreOlder());
  state()._loadOlderMessages();
  ASSERT_TRUE(pumpUntil([&] { return !state().loadingOlder(); }));
  EXPECT_EQ(shown(), 85u);
  EXPECT_FALSE(state().moreOlder()) << "a page of 5 is the start of the room";
  state()._loadOlderMessages();
  EXPECT_FALSE(state().loadingOlder());

  state()._retrySubscribe();
  ASSERT_TRUE(pumpUntil([&] { return shown() == 50u; }));
  EXPECT_TRUE(state().moreOlder());
  // Newest first: the first shown is the newest message.
  EXPECT_EQ(state().shownMessages().front().id(), "m1084");
}

// With only 3 messages there are fewer than a full live page. The test waits for paging to end
// without ever calling _loadOlderMessages itself.
TEST_F(CountryChatScreenTest, AFewMessagesAskForOneOlderPageWhoseEmptyAnswerEndsPaging) {
  seed(3);
  openRoom();
  ASSERT_TRUE(pumpUntil([&] { return !state().moreOlder(); }));
  EXPECT_EQ(shown(), 3u);
}

// 60 messages: the live 50 plus 10 older ones. A new message m1060 moves the live page to m1011
// through m1060. The older pages begin at m1009, so m1010 is in neither. It must still show,
// making 61 messages, each one once.
TEST_F(CountryChatScreenTest, AMessagePushedOutOfTheLivePageStaysInView) {
  seed(60);
  openRoom();
  state()._loadOlderMessages();
  ASSERT_TRUE(pumpUntil([&] { return !state().loadingOlder() && shown() == 60u; }));
  // Index 49 is the oldest message of the live page, m1010.
  const std::string oldestLive = state().shownMessages()[49].id();
  seed(1, "ann", 60);  // a newer message pushes the live page's oldest out of it
  ASSERT_TRUE(pumpUntil([&] { return shown() == 61u; }));
  std::vector<std::string> ids;
  for (const auto& doc : state().shownMessages())
    ids.push_back(doc.id());
  EXPECT_THAT(ids, ::testing::Contains(oldestLive));
  EXPECT_EQ(ids.front(), "m1060");
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "each once";
}

TEST_F(CountryChatScreenTest, MessagesOfABlockedUserShowAsPlaceholders) {
  seed(2, "bob");
  seed(1, "ann", 10);
  backend().write("BlockedUsers/me_bob", {{fields::kBlockedUserId, "bob"},
                                          {fields::kBlockedByUserId, "me"},
                                          {fields::kTimestamp, backend::Timestamp::now()}});
  openRoom();
  ASSERT_TRUE(pumpUntil([&] { return state().hiddenSenders().count("bob") == 1; }));
  tester().pump();
  EXPECT_EQ(find::text("Message from blocked user hidden").count(), 2);
  EXPECT_TRUE(find::text("message 10").exists());
  EXPECT_FALSE(find::text("message 0").exists());
}

// Copy text puts the message on the clipboard, shows a notice and closes the sheet. Report stores
// a report naming the room, the message m1000 from seed(1), the sender and me.
TEST_F(CountryChatScreenTest, TheLongPressSheetReportsOnceStoredAndCopiesTheText) {
  seed(1);
  openRoom();
  ASSERT_TRUE(pumpUntilFound(find::text("message 0")));
  tester().longPress(find::text("message 0"));
  ASSERT_TRUE(pumpUntilFound(find::text("Copy text")));
  tester().tap(find::text("Copy text"));
  tester().pump(std::chrono::milliseconds(400));
  EXPECT_EQ(Clipboard::readNow(), "message 0");
  EXPECT_EQ(snackBarsOf(tester()).currentText(), "Copied to clipboard");
  EXPECT_FALSE(find::text("Copy text").exists());

  scaffoldMessengerKey.currentState()->clearSnackBars();
  tester().pump(std::chrono::seconds(1));  // the notice leaves the message uncovered
  tester().longPress(find::text("message 0"));
  ASSERT_TRUE(pumpUntilFound(find::text("Report")));
  tester().tap(find::text("Report"));
  ASSERT_TRUE(pumpUntil(
      [&] { return snackBarsOf(tester()).currentText() == "Message reported to moderators"; }));
  const std::vector<std::string> reports = backend().idsIn("CountryChatReports");
  ASSERT_EQ(reports.size(), 1u) << "the notice shows once the report is stored";
  const backend::Map report = *backend().read("CountryChatReports/" + reports.front());
  EXPECT_EQ(report.find(fields::kRoomId)->asString(), "TH");
  EXPECT_EQ(report.find(fields::kMessageId)->asString(), "m1000");
  EXPECT_EQ(report.find(fields::kReportedUserId)->asString(), "ann");
  EXPECT_EQ(report.find(fields::kReporterUserId)->asString(), "me");
}

TEST_F(CountryChatScreenTest, AnAvatarOpensTheSendersProfileUnlessTheyBlockMeOrAreGone) {
  backend().addUser("ann", {{fields::kUserFullname, "Ann Lee"}});
  backend().addUser("bob");
  // The document bob_me records that bob blocked me. The test waits after the tap for bob to join
  // the hidden senders.
  backend().write("BlockedUsers/bob_me", {{fields::kBlockedUserId, "me"},
                                          {fields::kBlockedByUserId, "bob"},
                                          {fields::kTimestamp, backend::Timestamp::now()}});
  seed(1, "ann", 0);
  seed(1, "bob", 1);
  // seed numbers the messages 0, 1 and 2 across the three senders, so each text names exactly one
  // sender.
  seed(1, "gone", 2);  // no user document any more
  openRoom();
  ASSERT_TRUE(pumpUntilFound(find::text("message 2")));
  // Takes the last Row among the message text's ancestors and finds the ChatAvatar inside that
  // Row.
  auto avatarOf = [](const std::string& text) {
    return find::descendant({find::ancestor({find::text(text), find::byType<Row>()}).last(),
                             find::byType<ChatAvatar>()});
  };

  // A sender who blocks me: nothing opens and their messages turn into placeholders.
  tester().tap(avatarOf("message 1"));
  ASSERT_TRUE(pumpUntil([&] { return state().hiddenSenders().count("bob") == 1; }));
  tester().pump(std::chrono::milliseconds(500));
  EXPECT_FALSE(find::text("message 1").exists());
  EXPECT_EQ(find::text("Message from blocked user hidden").count(), 1);

  // A sender whose account is gone: nothing opens and nothing is said.
  tester().tap(avatarOf("message 2"));
  settle();
  tester().pump(std::chrono::milliseconds(500));
  EXPECT_FALSE(find::byType<ProfileScreen>().exists());
  EXPECT_EQ(snackBarsOf(tester()).currentText(), "");

  // Ann exists and has blocked no one, so her avatar opens her profile with the like buttons and
  // the Chat button.
  tester().tap(avatarOf("message 0"));
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileScreen>()));
  const ProfileScreen& profile = find::byType<ProfileScreen>().widget<ProfileScreen>();
  EXPECT_EQ(profile.props.user.userId, "ann");
  EXPECT_TRUE(profile.props.showLikeButtons);
  EXPECT_FALSE(profile.props.hideChatButton);
}

}  // namespace
}  // namespace app
