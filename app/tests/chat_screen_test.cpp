// The one-to-one chat through the real clients on a temporary store: what a send writes and
// shows, the block and existence checks, and the title menu's flows with the route stack they
// leave, also after the user dismissed the progress dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "dialogs/flag_user_dialog.h"
#include "screens/chat_screen.h"
#include "tests/picked_photo.h"
#include "tests/support/screen_fixture.h"
#include "toolkit/controls/icons.h"
#include "toolkit/images/hero.h"
#include "toolkit/images/image_view.h"
#include "toolkit/images/raw_image.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/chat_message.h"
#include "widgets/image_source_sheet.h"
#include "widgets/show_full_image_screen.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Signs in as "me", seeds the other user "ann" and puts a home page under the chat. Route stacks
// in the tests start from that single page.
class ChatScreenTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    // The full name given here is the one the other user's summary and notification are expected
    // to carry.
    backend().signIn("me", {{fields::kUserFullname, "Mia Chan"}});
    backend().addUser("ann", {{fields::kUserFullname, "Ann Lee"}});
    // The chat is opened with the User read back from the stored document.
    other_ = User::fromDocument(*backend().read("Users/ann"));
    showScreen(make<Scaffold>({.body = make<Text>({.data = "home"})}));
  }

  // Opens the chat over the home page and waits for the first block check to answer.
  void openChat() {
    (void)navigatorKey.currentState()->push(ChatScreen::route(other_));
    // Waits until the first block check has answered; the tests read the block state and the menu
    // depends on it.
    ASSERT_TRUE(pumpUntil(
        [&] { return find::byType<ChatScreen>().exists() && state().blockedByMe().has_value(); }));
  }

  // Valid only while a ChatScreen is in the tree.
  ChatScreenState& state() { return find::byType<ChatScreen>().state<ChatScreenState>(); }
  std::vector<RouteKind> routeKinds() { return routesOf(tester()).kinds(); }

  // The first pump lets the typed text enable send; the second runs the tap's handling.
  void typeAndSend(const std::string& text) {
    tester().enterText(find::byType<TextField>(), text);
    tester().pump();
    tester().tap(find::byIcon(Icons::send));
    tester().pump();
  }

  // Opens the title menu and taps the entry once it has appeared.
  void chooseMenu(const std::string& label) {
    tester().tap(find::byIcon(Icons::moreVert));
    ASSERT_TRUE(pumpUntilFound(find::text(label)));
    tester().tap(find::text(label));
    tester().pump();
  }

  // The block document's id is blocker_blocked, and it holds both ids and a time.
  void block(const std::string& blocker, const std::string& blocked) {
    backend().write("BlockedUsers/" + blocker + "_" + blocked,
                    {{fields::kBlockedUserId, blocked},
                     {fields::kBlockedByUserId, blocker},
                     {fields::kTimestamp, backend::Timestamp::now()}});
  }

  // Writes into the owner's copy a message sent by the partner. The id is "m" followed by the
  // text, so the same text in the same copy overwrites the earlier message.
  void seedMessage(const std::string& owner, const std::string& partner, const std::string& text) {
    backend().write("Messages/" + owner + "/" + partner + "/m" + text,
                    {{fields::kUserId, partner},
                     {fields::kMessageType, "text"},
                     {fields::kMessageText, text},
                     {fields::kMessageImgLink, ""},
                     {fields::kTimestamp, backend::Timestamp::now()}});
  }

  // Dismisses the progress dialog the flow has just opened with the back request, as a user
  // pressing Escape does, before the store can have answered. Gives whether it was open.
  bool dismissProgress() {
    // maybePop leaves the decision to the dialog route, as a back request from the user does.
    const bool open = routesOf(tester()).top().kind == RouteKind::dialog;
    if (open) navigatorKey.currentState()->maybePop();
    tester().pump();
    return open;
  }

  User other_;
};

TEST_F(ChatScreenTest, ATextShowsAtOnceWithAPendingTimeThenWithItsCommittedTime) {
  openChat();
  // A listener of our own on the same copy sees what the screen's live query sees.
  std::vector<bool> pendingTimes;
  // Records one flag per document in each snapshot: true when the time is missing or not yet a
  // Timestamp. The first flag shows the local write, the last one shows the committed write.
  auto sub = backend()
                 .db.collection("Messages/me/ann")
                 .snapshots()
                 .listen({.onData = [&](const backend::QuerySnapshot& s) {
                   for (const auto& doc : s.docs()) {
                     const backend::Value* t = doc.get(fields::kTimestamp);
                     pendingTimes.push_back(t == nullptr || !t->is<backend::Timestamp>());
                   }
                 }});
  // Padded text; the bubble is expected to show it trimmed.
  typeAndSend("  hello there  ");
  ASSERT_TRUE(pumpUntilFound(find::text("hello there")));
  // A pending time is shown as "a moment ago".
  EXPECT_EQ(find::byType<ChatMessage>().widget<ChatMessage>().props.timeText, "a moment ago");
  EXPECT_TRUE(find::byType<ChatMessage>().widget<ChatMessage>().props.isUserSender);
  // Waits until the newest snapshot holds the time the store committed.
  ASSERT_TRUE(pumpUntil([&] { return !pendingTimes.empty() && !pendingTimes.back(); }));
  EXPECT_TRUE(pendingTimes.front()) << "the first snapshot holds the write before its time";
  tester().pump();
  // The committed time is only just past, so the text does not change.
  EXPECT_EQ(find::byType<ChatMessage>().widget<ChatMessage>().props.timeText, "a moment ago");
  // Sending cleared the composer, so send is disabled while the field stays.
  EXPECT_EQ(state().sendEnabled(), false);
  EXPECT_EQ(find::byType<TextField>().exists(), true);
}

TEST_F(ChatScreenTest, ASendWritesBothCopiesBothSummariesAndTheNotification) {
  openChat();
  typeAndSend("hi Ann");
  // The notification is awaited first, and both message copies are expected by then.
  ASSERT_TRUE(pumpUntil([&] { return !backend().idsIn("Notifications").empty(); }));
  ASSERT_EQ(backend().idsIn("Messages/me/ann").size(), 1u);
  ASSERT_EQ(backend().idsIn("Messages/ann/me").size(), 1u);
  const backend::Map own = *backend().read("Connections/me/Conversations/ann");
  // Each summary names the other party. The sender's summary is marked read and the receiver's
  // unread.
  EXPECT_EQ(own.find(fields::kMessageRead)->asBool(), true);
  EXPECT_EQ(own.find(fields::kUserFullname)->asString(), "Ann Lee");
  EXPECT_EQ(own.find(fields::kLastMessage)->asString(), "hi Ann");
  const backend::Map theirs = *backend().read("Connections/ann/Conversations/me");
  EXPECT_EQ(theirs.find(fields::kMessageRead)->asBool(), false);
  EXPECT_EQ(theirs.find(fields::kUserFullname)->asString(), "Mia Chan");
  const std::string notice = backend().idsIn("Notifications").front();
  const backend::Map n = *backend().read("Notifications/" + notice);
  // The notification text starts with the sender's full name and goes to the receiver.
  EXPECT_EQ(n.find(fields::kNMessage)->asString(), "Mia Chan, sent you a message");
  EXPECT_EQ(n.find(fields::kNReceiverId)->asString(), "ann");
  EXPECT_EQ(n.find(fields::kNType)->asString(), "message");
}

TEST_F(ChatScreenTest, ABlankTextNeverEnablesSend) {
  openChat();
  tester().enterText(find::byType<TextField>(), " \n\t ");
  tester().pump();
  EXPECT_FALSE(state().sendEnabled());
  // The tap on a disabled send writes nothing, even after everything settles.
  tester().tap(find::byIcon(Icons::send));
  settle();
  EXPECT_THAT(backend().idsIn("Messages/me/ann"), IsEmpty());
}

// A block by the other user limits the send to the sender's own message and summary. No copy,
// summary or notification is written for the other user.
TEST_F(ChatScreenTest, WhenTheOtherUserBlocksMeOnlyTheOwnCopyIsWritten) {
  block("ann", "me");
  openChat();
  typeAndSend("are you there");
  ASSERT_TRUE(pumpUntilFound(find::text("are you there")));
  settle();
  EXPECT_EQ(backend().idsIn("Messages/me/ann").size(), 1u);
  EXPECT_TRUE(backend().read("Connections/me/Conversations/ann").has_value());
  EXPECT_THAT(backend().idsIn("Messages/ann/me"), IsEmpty());
  EXPECT_FALSE(backend().read("Connections/ann/Conversations/me").has_value());
  EXPECT_THAT(backend().idsIn("Notifications"), IsEmpty());
  EXPECT_TRUE(state().blockedMe());
}

// Blocking from this side removes the composer, and the menu offers only UNBLOCK.
TEST_F(ChatScreenTest, WhenIBlockTheOtherUserTheComposerIsGoneAndTheMenuOffersUnblock) {
  block("me", "ann");
  openChat();
  EXPECT_EQ(state().blockedByMe(), true);
  EXPECT_TRUE(pumpUntil([&] { return !find::byType<TextField>().exists(); }));
  tester().tap(find::byIcon(Icons::moreVert));
  ASSERT_TRUE(pumpUntilFound(find::text("UNBLOCK")));
  EXPECT_FALSE(find::text("BLOCK").exists());
}

// The other user's document is deleted after the chat opened and its first check passed. The send
// then finds the account missing, deletes both copies and pops the chat.
TEST_F(ChatScreenTest, SendingToAGoneAccountDeletesBothCopiesAndClosesTheChat) {
  seedMessage("me", "ann", "old");
  seedMessage("ann", "me", "old");
  openChat();
  ASSERT_TRUE(pumpUntilFound(find::text("old")));
  (void)backend().db.doc("Users/ann").deleteDocument();
  settle();
  typeAndSend("anyone?");
  ASSERT_TRUE(pumpUntil([&] { return !find::byType<ChatScreen>().exists(); }));
  // Only the home page is left; the chat alone was popped.
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page));
  EXPECT_THAT(backend().idsIn("Messages/me/ann"), IsEmpty());
  EXPECT_THAT(backend().idsIn("Messages/ann/me"), IsEmpty());
}

TEST_F(ChatScreenTest, AFailedImageUploadClosesItsProgressDialogAndSaysSo) {
  openChat();
  // Sends an image from a path that does not exist, so the upload fails.
  auto sent = state()._sendMessage("image", {}, std::filesystem::path("/no/such/photo.png"));
  ASSERT_TRUE(pumpUntil([&] { return sent.isCompleted(); }));
  EXPECT_TRUE(sent.hasError());
  // Gives the progress dialog time to close.
  tester().pump(std::chrono::milliseconds(300));
  // Both pages remain: the failure closes only its own dialog, not the chat.
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page, RouteKind::page));
  EXPECT_EQ(snackBarsOf(tester()).currentText(), "Failed to send message. Please try again.");
  EXPECT_THAT(backend().idsIn("Messages/me/ann"), IsEmpty());
  // Takes from the tester the errors the failed upload reported.
  tester().takeErrors();
}

TEST_F(ChatScreenTest, APickedImageIsUploadedSentToBothCopiesAndShownAsItsThumbnail) {
  // Provides the photo the picker returns, at beach.png in the backend's folder.
  testing::PickedPhoto photo(tester(), backend().dir() / "beach.png", colors::white);
  openChat();
  tester().tap(testing::PickedPhoto::cameraButton());
  ASSERT_TRUE(pumpUntilFound(find::text("Gallery")));
  tester().tap(find::text("Gallery"));

  // The sheet and the progress dialog close once both copies are written.
  ASSERT_TRUE(pumpUntil([&] {
    // Waits for the bubble, the other user's copy, and a stack back to home and chat only.
    return find::byType<ChatMessage>().exists() && backend().idsIn("Messages/ann/me").size() == 1 &&
           routeKinds() == std::vector<RouteKind>{RouteKind::page, RouteKind::page};
  }));
  const std::string ownId = backend().idsIn("Messages/me/ann").at(0);
  const backend::Map own = *backend().read("Messages/me/ann/" + ownId);
  const std::string link = own.find(fields::kMessageImgLink)->asString();
  // The link uses the store's own scheme, not a web address.
  EXPECT_TRUE(link.starts_with("orvella-store://")) << link;
  EXPECT_EQ(own.find(fields::kMessageType)->asString(), "image");
  EXPECT_EQ(own.find(fields::kMessageText)->asString(), "");
  const backend::Map theirs =
      *backend().read("Messages/ann/me/" + backend().idsIn("Messages/ann/me").at(0));
  // The other user's copy holds the same link and names "me" as sender.
  EXPECT_EQ(theirs.find(fields::kMessageImgLink)->asString(), link);
  EXPECT_EQ(theirs.find(fields::kUserId)->asString(), "me");
  const backend::Map summary = *backend().read("Connections/ann/Conversations/me");
  // An image send leaves an empty last-message text in the summary.
  EXPECT_EQ(summary.find(fields::kMessageType)->asString(), "image");
  EXPECT_EQ(summary.find(fields::kLastMessage)->asString(), "");

  const ChatMessage& bubble = find::byType<ChatMessage>().widget<ChatMessage>();
  EXPECT_TRUE(bubble.props.isImage);
  EXPECT_TRUE(bubble.props.isUserSender);
  EXPECT_EQ(bubble.props.imageLink, link);
  // The thumbnail loads the uploaded file from the store, not the broken-image icon.
  ASSERT_TRUE(pumpUntilFound(
      find::descendant({find::byType<CachedNetworkImage>(), find::byType<RawImage>()})));
  EXPECT_FALSE(find::byIcon(Icons::brokenImage).exists());
  tester().pump(std::chrono::milliseconds(600));  // the sheet has slid away
  // The thumbnail's Hero is the tap target that opens the full-screen view.
  tester().tap(find::ancestor({find::byType<CachedNetworkImage>(), find::byType<Hero>()}));
  ASSERT_TRUE(pumpUntilFound(find::byType<ShowFullImageScreen>()));
}

TEST_F(ChatScreenTest, APickedFileThatIsNoPictureIsRefusedAndNothingIsSentOrLost) {
  testing::PickedPhoto picked(tester(), backend().dir() / "notes.jpg", colors::white);
  // Overwrites the picked file with plain text under a picture's extension, so only its contents
  // show it is no picture.
  std::ofstream(picked.file(), std::ios::trunc) << "Day 1: the beach.\n";
  openChat();
  tester().enterText(find::byType<TextField>(), "half a thought");
  tester().pump();
  tester().tap(testing::PickedPhoto::cameraButton());
  ASSERT_TRUE(pumpUntilFound(find::text("Gallery")));
  tester().tap(find::text("Gallery"));

  // A dialog over the sheet says so; closing it leaves the sheet for another choice.
  ASSERT_TRUE(pumpUntilFound(find::text("This file is not an image. Please choose a photo.")));
  // The error dialog sits over the sheet, which sits over the chat and home.
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page, RouteKind::page, RouteKind::bottomSheet,
                                        RouteKind::dialog));
  tester().tap(find::text("OK"));
  ASSERT_TRUE(pumpUntil(
      [&] { return !find::text("This file is not an image. Please choose a photo.").exists(); }));
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page, RouteKind::page, RouteKind::bottomSheet));
  // Nothing went up, nothing was written, the half-typed message stays.
  EXPECT_FALSE(fs::exists(backend().dir() / "files" / "uploads"));
  EXPECT_THAT(backend().idsIn("Messages/me/ann"), IsEmpty());
  EXPECT_THAT(backend().idsIn("Messages/ann/me"), IsEmpty());
  // The typed text stays in the composer.
  EXPECT_EQ(find::byType<TextField>().widget<TextField>().props.controller->text(),
            "half a thought");
}

TEST_F(ChatScreenTest, ALongChatOpensOnItsNewestMessagesAndWidensToTheOldestAsItScrollsUp) {
  // One more than twice the first window, so reaching the oldest line means widening past twice
  // the window; the test expects four times it at the end.
  const int total = ChatScreenState::kFirstWindow * 2 + 20;
  // Times start a million milliseconds in the past, one second apart, so line i is older than line
  // i + 1 and all are already past.
  const std::int64_t start = backend::Timestamp::now().toMillis() - 1'000'000;
  for (int i = 0; i < total; ++i) {
    // Senders alternate between the two users by parity.
    backend().write("Messages/me/ann/m" + std::to_string(1000 + i),
                    {{fields::kUserId, i % 2 ? "me" : "ann"},
                     {fields::kMessageType, "text"},
                     {fields::kMessageText, "line " + std::to_string(i)},
                     {fields::kMessageImgLink, ""},
                     {fields::kTimestamp, backend::Timestamp::fromMillis(start + 1000 * i)}});
  }
  openChat();
  ASSERT_TRUE(pumpUntilFound(find::text("line " + std::to_string(total - 1))));
  // The chat opens on the newest messages, one first window's worth.
  EXPECT_EQ(state().window(), ChatScreenState::kFirstWindow);
  EXPECT_EQ(state().shownMessages(), std::size_t(ChatScreenState::kFirstWindow));

  // Each step wheels 300 pixels up, at most 400 times, until the oldest line appears.
  for (int step = 0; step < 400 && !find::text("line 0").exists(); ++step) {
    PointerEvent wheel;
    wheel.kind = PointerEventKind::scroll;
    wheel.position = find::byType<ListView>().center();
    wheel.scrollDelta = {0, -300};  // towards older messages
    tester().sendPointer(wheel);
    tester().pump();
    // The window can grow past the message count, so the wait targets the smaller of the two.
    const std::size_t wanted = std::min<std::size_t>(std::size_t(state().window()), total);
    ASSERT_TRUE(pumpUntil([&] { return state().shownMessages() == wanted; }));
  }
  ASSERT_TRUE(find::text("line 0").exists());
  // The oldest line sits above the next one.
  EXPECT_LT(find::text("line 0").rect().top, find::text("line 1").rect().top);
  EXPECT_EQ(state().window(), ChatScreenState::kFirstWindow * 4);
  EXPECT_EQ(state().shownMessages(), std::size_t(total));

  // The widened window is still live: the oldest message deleted elsewhere goes.
  (void)backend().db.doc("Messages/me/ann/m1000").deleteDocument();
  ASSERT_TRUE(pumpUntil([&] { return !find::text("line 0").exists(); }));
  EXPECT_TRUE(find::text("line 1").exists());
}

TEST_F(ChatScreenTest, DeleteChatKeepsTheChatOpenEvenWhenTheProgressWasDismissed) {
  // The same flow runs twice, once leaving the progress dialog and once dismissing it.
  for (bool dismiss : {false, true}) {
    SCOPED_TRACE(dismiss ? "progress dismissed" : "progress left");
    // A different text per round gives the seeded message a different id.
    seedMessage("me", "ann", dismiss ? "second" : "first");
    openChat();
    chooseMenu("Delete conversation");
    ASSERT_TRUE(pumpUntilFound(find::text("DELETE")));
    tester().tap(find::text("DELETE"));
    if (dismiss) {
      // True means the progress dialog was open and got the back request.
      EXPECT_TRUE(dismissProgress());
    }
    ASSERT_TRUE(pumpUntil([&] { return backend().idsIn("Messages/me/ann").empty(); }));
    tester().pump(std::chrono::milliseconds(300));
    // Deleting the conversation keeps the chat open over home, whether or not the dialog was
    // dismissed.
    EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page, RouteKind::page));
    EXPECT_TRUE(find::byType<ChatScreen>().exists());
    // Closes the chat so the next round starts from home.
    navigatorKey.currentState()->pop();
    tester().pump(std::chrono::milliseconds(500));
  }
}

TEST_F(ChatScreenTest, DeleteMatchClosesTheDialogAndTheChatButNeverTheHome) {
  for (bool dismiss : {false, true}) {
    SCOPED_TRACE(dismiss ? "progress dismissed" : "progress left");
    // The match documents are written in both directions each round, since the previous round
    // deleted them.
    backend().write("Connections/me/Matches/ann",
                    {{fields::kTimestamp, backend::Timestamp::now()}});
    backend().write("Connections/ann/Matches/me",
                    {{fields::kTimestamp, backend::Timestamp::now()}});
    openChat();
    chooseMenu("Remove friend");
    ASSERT_TRUE(pumpUntilFound(find::text("DELETE")));
    tester().tap(find::text("DELETE"));
    if (dismiss) {
      EXPECT_TRUE(dismissProgress());
    }
    ASSERT_TRUE(pumpUntil([&] { return !find::byType<ChatScreen>().exists(); }));
    tester().pump(std::chrono::milliseconds(500));
    // Only the chat was popped: dismissing the dialog never leads to an extra pop of home.
    EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page));
    EXPECT_TRUE(find::text("home").exists());
    // Both match documents are gone.
    EXPECT_FALSE(backend().read("Connections/me/Matches/ann").has_value());
    EXPECT_FALSE(backend().read("Connections/ann/Matches/me").has_value());
  }
}

TEST_F(ChatScreenTest, ANewBlockDeletesTheChatAndClosesItAnExistingOneKeepsItWithoutComposer) {
  seedMessage("me", "ann", "hello");
  seedMessage("ann", "me", "hello");
  openChat();
  chooseMenu("BLOCK");
  // The menu entry and the confirm button both read BLOCK; the last one found is the confirm
  // button.
  ASSERT_TRUE(pumpUntilFound(find::text("BLOCK").last()));
  tester().tap(find::text("BLOCK").last());
  EXPECT_TRUE(dismissProgress());
  ASSERT_TRUE(pumpUntil([&] { return !find::byType<ChatScreen>().exists(); }));
  tester().pump(std::chrono::milliseconds(500));
  // A new block deletes both copies and closes the chat, leaving home.
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page));
  EXPECT_EQ(snackBarsOf(tester()).currentText(), "User has been blocked");
  EXPECT_THAT(backend().idsIn("Messages/me/ann"), IsEmpty());
  EXPECT_THAT(backend().idsIn("Messages/ann/me"), IsEmpty());

  // Blocked elsewhere after this chat's check answered "no": the block exists already.
  for (const std::string& id : backend().idsIn("BlockedUsers"))
    (void)backend().db.doc("BlockedUsers/" + id).deleteDocument();
  // Lets the deletions reach the store before the chat is opened again.
  settle();
  openChat();
  // The reopened chat's check answered that no block exists.
  ASSERT_EQ(state().blockedByMe(), false);
  // The block is written behind the screen's back, after its check answered.
  block("me", "ann");
  chooseMenu("BLOCK");
  ASSERT_TRUE(pumpUntilFound(find::text("BLOCK").last()));
  tester().tap(find::text("BLOCK").last());
  // Blocking a pair that is already blocked ends with the screen marked as blocking and the chat
  // kept.
  ASSERT_TRUE(pumpUntil([&] { return state().blockedByMe() == true; }));
  tester().pump(std::chrono::milliseconds(300));
  // The chat stays open over home, now without its composer.
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page, RouteKind::page));
  EXPECT_FALSE(find::byType<TextField>().exists());
}

TEST_F(ChatScreenTest, UnblockBringsTheComposerBackAndKeepsTheChat) {
  block("me", "ann");
  openChat();
  chooseMenu("UNBLOCK");
  ASSERT_TRUE(pumpUntilFound(find::text("UNBLOCK").last()));
  tester().tap(find::text("UNBLOCK").last());
  EXPECT_TRUE(dismissProgress());
  // Unblocking returns the composer and keeps the chat.
  ASSERT_TRUE(pumpUntil([&] { return state().blockedByMe() == false; }));
  tester().pump(std::chrono::milliseconds(300));
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page, RouteKind::page));
  EXPECT_TRUE(find::byType<TextField>().exists());
  // The block document is deleted.
  EXPECT_THAT(backend().idsIn("BlockedUsers"), IsEmpty());
}

TEST_F(ChatScreenTest, ReportLeavesTheChatAndOpensTheFlagDialogOverTheScreenBelow) {
  openChat();
  chooseMenu("Report");
  ASSERT_TRUE(pumpUntilFound(find::byType<FlagUserDialog>()));
  tester().pump(std::chrono::milliseconds(300));
  // Report closes the chat first, so the flag dialog opens over home.
  EXPECT_FALSE(find::byType<ChatScreen>().exists());
  EXPECT_THAT(routeKinds(), ElementsAre(RouteKind::page, RouteKind::dialog));
  // The dialog is about the other user.
  EXPECT_EQ(find::byType<FlagUserDialog>().widget<FlagUserDialog>().props.userId, "ann");
}

TEST(ChatLine, MissingOrPendingTimesReadAsNowAndMistypedFieldsAsEmpty) {
  // A stored time five minutes before now, in milliseconds.
  const auto fiveMinutesAgo = backend::Timestamp::fromMillis(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          (std::chrono::system_clock::now() - std::chrono::minutes(5)).time_since_epoch())
          .count());
  const ChatLine old = readChatLine(backend::Map{{fields::kUserId, "ann"},
                                                 {fields::kMessageType, "image"},
                                                 {fields::kMessageImgLink, "link"},
                                                 {fields::kTimestamp, fiveMinutesAgo}});
  EXPECT_EQ(old.senderId, "ann");
  EXPECT_EQ(old.type, "image");
  EXPECT_EQ(old.imageLink, "link");
  // A missing text reads as empty.
  EXPECT_EQ(old.text, "");
  EXPECT_EQ(old.timeText, "5 minutes ago");
  // A null time reads like an absent one: as the pending "a moment ago".
  EXPECT_EQ(readChatLine(backend::Map{{fields::kTimestamp, nullptr}}).timeText, "a moment ago");
  EXPECT_EQ(readChatLine(backend::Map{}).timeText, "a moment ago");
  // A text of the wrong type reads as empty.
  EXPECT_EQ(readChatLine(backend::Map{{fields::kMessageText, 5}}).text, "");
}

}  // namespace
}  // namespace app
