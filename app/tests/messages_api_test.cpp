// One-to-one chat copies, their image files and the conversation summaries, against a
// temporary backend with its file store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "api/conversations_api.h"
#include "api/messages_api.h"
#include "backend/errors.h"
#include "models/user_model.h"
#include "support/backend_fixture.h"
#include "tests/gated_documents.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ChatTest : public testing::BackendTest {
 protected:
  ChatTest() { backend.signIn("me"); }

  // Uploads a small file and gives its download URL.
  std::string upload(const std::string& name) {
    // The local file is written inside the backend's folder and uploaded under
    // uploads/chat/<name>; the returned download URL is what messages store as their image link.
    const std::filesystem::path local = backend.dir() / ("local-" + name);
    std::ofstream(local) << "image bytes of " << name;
    const backend::StorageReference ref = backend.storage.ref("uploads/chat/" + name);
    backend.await(ref.putFile(local));
    return backend.await(ref.getDownloadUrl());
  }
  // Asks for the file's download URL: an object-not-found error means the file is gone, and any
  // other error is rethrown so it fails the test.
  bool fileExists(const std::string& url) {
    try {
      backend.await(backend.storage.refFromUrl(url).getDownloadUrl());
      return true;
    } catch (const backend::BackendError& e) {
      if (e.isObjectNotFound()) return false;
      throw;
    }
  }
  // Text messages get the text hello and other types empty text; every message has the same
  // timestamp of 10 seconds.
  void putMessage(const std::string& path, const std::string& sender, const std::string& type,
                  const std::string& link) {
    backend.write(path, {{"user_id", sender},
                         {"message_type", type},
                         {"message_text", type == "text" ? "hello" : ""},
                         {"message_img_link", link},
                         {"timestamp", backend::Timestamp{10, 0}}});
  }

  MessagesApi messages{backend.db, backend.storage, UserModel::instance()};
  ConversationsApi conversations{backend.db, UserModel::instance()};
};

TEST_F(ChatTest, DeleteChatKeepsFilesWhileAnyCopyShowsThem) {
  struct Case {
    bool isDoubleDel;
    bool ownHasMessages;
    bool partnerHasMessages;
  };
  std::vector<Case> cases;
  // Eight cases, every combination of double delete, own copy with messages and partner copy with
  // messages.
  for (bool dbl : {false, true})
    for (bool own : {false, true})
      for (bool partner : {false, true})
        cases.push_back({dbl, own, partner});

  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "double " << c.isDoubleDel << ", own " << c.ownHasMessages
                                      << ", partner " << c.partnerHasMessages);
    // round makes the file names new each case, so a file removed in one case cannot be mistaken
    // for one of the next.
    ++round;
    // Each image message sits in both copies with the same link, as sending stores it.
    const std::string mine = upload("mine" + std::to_string(round));
    const std::string theirs = upload("theirs" + std::to_string(round));
    if (c.ownHasMessages) {
      putMessage("Messages/me/you/m1", "me", "image", mine);
      putMessage("Messages/me/you/m2", "you", "image", theirs);
      putMessage("Messages/me/you/m3", "me", "text", "");
    }
    if (c.partnerHasMessages) {
      putMessage("Messages/you/me/m1", "me", "image", mine);
      putMessage("Messages/you/me/m2", "you", "image", theirs);
    }
    // Both summaries are written again each case because deleteChat removes the own one.
    backend.write("Connections/me/Conversations/you", {{"user_id", "you"}});
    backend.write("Connections/you/Conversations/me", {{"user_id", "me"}});

    backend.await(messages.deleteChat("you", c.isDoubleDel));
    backend.settle();

    EXPECT_THAT(backend.idsIn("Messages/me/you"), IsEmpty());
    // The partner's copy is emptied only by a double delete; otherwise it keeps what it had.
    EXPECT_EQ(backend.idsIn("Messages/you/me").empty(), c.isDoubleDel || !c.partnerHasMessages);
    // A file stays only while a remaining copy shows it: after a one-sided delete that follows
    // the partner's own, or a double delete after one, nothing shows it any more.
    const bool stillShown = !c.isDoubleDel && c.partnerHasMessages;
    // Worked cases: a one-sided delete with only the partner's copy filled keeps both files; with
    // only my copy filled both are deleted; with neither filled nothing showed them and both
    // remain.
    const bool everShown = c.ownHasMessages || c.partnerHasMessages;
    EXPECT_EQ(fileExists(mine), stillShown || !everShown);
    EXPECT_EQ(fileExists(theirs), stillShown || !everShown);
    // The own summary always goes; the partner's never does.
    EXPECT_FALSE(backend.read("Connections/me/Conversations/you"));
    EXPECT_TRUE(backend.read("Connections/you/Conversations/me"));

    // The partner's copy is cleared so the next case starts without leftovers; my copy is already
    // empty.
    for (const char* copy : {"Messages/you/me/m1", "Messages/you/me/m2"})
      backend.await(backend.db.doc(copy).deleteDocument());
  }
  // No case leaves an error for the uncaught handler.
  EXPECT_THAT(backend.uncaughtErrors(), IsEmpty());
}

TEST_F(ChatTest, SaveMessageStoresTheCopyThenTheSummary) {
  toolkit::DebugLogCapture log(false);
  // The calls differ in sender, type and the boolean: the text message drops its link, the image
  // message drops its text, and the summary shows the later call, with type image, an empty last
  // message and message_read false, matching that call's false.
  backend.await(messages.saveMessage("me", "https://ignored", true, "you", "me", "Hi there", "text",
                                     "You Name", "https://photo/you"));
  backend.await(messages.saveMessage("you", "https://img/1", false, "you", "me", "ignored", "image",
                                     "You Name", "https://photo/you"));

  const backend::QuerySnapshot copy =
      backend.await(backend.db.collection("Messages/me/you").orderBy("timestamp").get());
  ASSERT_EQ(copy.size(), 2u);
  std::vector<std::string> keys;
  // Key order is compared, so the stored field order is part of what is checked.
  for (const auto& [key, value] : copy.docs()[0].data())
    keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("user_id", "message_type", "message_text", "message_img_link",
                                "timestamp"));
  EXPECT_EQ(copy.docs()[0].get("message_text")->asString(), "Hi there");
  EXPECT_EQ(copy.docs()[0].get("message_img_link")->asString(), "");
  // The second copy keeps the sender of the second call, "you".
  EXPECT_EQ(copy.docs()[1].get("user_id")->asString(), "you");
  EXPECT_EQ(copy.docs()[1].get("message_text")->asString(), "");
  EXPECT_EQ(copy.docs()[1].get("message_img_link")->asString(), "https://img/1");

  const backend::Map summary = *backend.read("Connections/me/Conversations/you");
  keys.clear();
  for (const auto& [key, value] : summary)
    keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("user_id", "user_photo_link", "user_fullname", "message_type",
                                "last_message", "message_read", "timestamp"));
  EXPECT_EQ(summary.find("user_id")->asString(), "you");
  EXPECT_EQ(summary.find("user_fullname")->asString(), "You Name");
  EXPECT_EQ(summary.find("message_type")->asString(), "image");
  EXPECT_EQ(summary.find("last_message")->asString(), "");
  EXPECT_FALSE(summary.find("message_read")->asBool());
  // Each call logs the same line once, spelled exactly as compared.
  EXPECT_THAT(log.lines(),
              ElementsAre("saveConversation() -> succes", "saveConversation() -> succes"));
}

TEST_F(ChatTest, FailedWritesFailTheCallOrReachTheUncaughtHandler) {
  // A message that cannot be stored fails the send, and no summary claims it.
  {
    // Every message write is refused, so saveMessage fails with io and no summary exists
    // afterwards.
    testing::GatedDocuments gated(backend, [](const std::string& method, const std::string& path) {
      return method == "set" && path.starts_with("Messages/");
    });
    MessagesApi refused(gated.db, backend.storage, UserModel::instance());
    EXPECT_EQ(backend::backendErrorCode(backend.awaitError(refused.saveMessage(
                  "me", "", true, "you", "me", "hi", "text", "You", "https://photo/you"))),
              "io");
    EXPECT_FALSE(backend.read("Connections/me/Conversations/you"));
  }
  // A message that cannot be deleted fails the delete before the summary goes.
  putMessage("Messages/me/you/m1", "me", "text", "");
  backend.write("Connections/me/Conversations/you", {{"user_id", "you"}});
  {
    testing::GatedDocuments gated(backend, [](const std::string& method, const std::string& path) {
      return method == "delete" && path.starts_with("Messages/");
    });
    MessagesApi refused(gated.db, backend.storage, UserModel::instance());
    // The refused message delete fails deleteChat, and the summary is still there after settle.
    EXPECT_EQ(backend::backendErrorCode(backend.awaitError(refused.deleteChat("you"))), "io");
    backend.settle();
    EXPECT_TRUE(backend.read("Connections/me/Conversations/you"));
  }
  // The summary's removal is not waited for: its failure reaches the uncaught handler.
  {
    testing::GatedDocuments gated(backend, [](const std::string& method, const std::string& path) {
      return method == "delete" && path.starts_with("Connections/");
    });
    MessagesApi refused(gated.db, backend.storage, UserModel::instance());
    // deleteChat completes although the summary delete is refused; the messages are gone and one
    // io error reaches the uncaught handler.
    backend.await(refused.deleteChat("you"));
    backend.settle();
    EXPECT_THAT(backend.idsIn("Messages/me/you"), IsEmpty());
    EXPECT_TRUE(backend.read("Connections/me/Conversations/you"));
    ASSERT_EQ(backend.uncaughtErrors().size(), 1u);
    EXPECT_EQ(backend::backendErrorCode(backend.uncaughtErrors()[0]), "io");
    // Cleared so the expected error does not remain.
    backend.clearUncaughtErrors();
  }
}

TEST_F(ChatTest, IdsThatWouldLeaveTheChatPathAreRefused) {
  // "you/../x" as a partner id and an empty id are both refused with toolkit::Error, and nothing
  // is stored in the chat copy.
  EXPECT_THROW(
      backend.await(messages.saveMessage("me", "", true, "you/../x", "me", "t", "text", "n", "p")),
      toolkit::Error);
  EXPECT_THROW(backend.await(messages.deleteChat("")), toolkit::Error);
  EXPECT_THAT(backend.idsIn("Messages/me/you"), IsEmpty());
}

TEST_F(ChatTest, FailedSummaryWriteIsLoggedAndSwallowed) {
  toolkit::DebugLogCapture log(false);
  EXPECT_NO_THROW(
      backend.await(conversations.saveConversation(true, "bad/id", "me", "t", "text", "n", "p")));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].starts_with("saveConversation() -> error: "));
}

TEST_F(ChatTest, DeleteConversationTakesThePartnersSummaryOnlyWhenAsked) {
  backend.write("Connections/me/Conversations/you", {{"user_id", "you"}});
  backend.write("Connections/you/Conversations/me", {{"user_id", "me"}});
  // The default removes only my summary; isDoubleDel also removes the partner's.
  backend.await(conversations.deleteConversation("you"));
  EXPECT_FALSE(backend.read("Connections/me/Conversations/you"));
  EXPECT_TRUE(backend.read("Connections/you/Conversations/me"));
  backend.await(conversations.deleteConversation("you", /*isDoubleDel=*/true));
  EXPECT_FALSE(backend.read("Connections/you/Conversations/me"));
}

TEST_F(ChatTest, IsNotExistForADeletedAccount) {
  backend.addUser("you");
  // false while Users/you exists, true once that document is deleted.
  EXPECT_FALSE(backend.await(messages.isNotExist("you")));
  backend.await(backend.db.doc("Users/you").deleteDocument());
  EXPECT_TRUE(backend.await(messages.isNotExist("you")));
}

TEST_F(ChatTest, StreamsAreOrderedAsTheScreensShowThem) {
  // a is the newer message at 20 seconds and b the older at 10; summary y is newer than x.
  backend.write("Messages/me/you/a", {{"timestamp", backend::Timestamp{20, 0}}});
  backend.write("Messages/me/you/b", {{"timestamp", backend::Timestamp{10, 0}}});
  backend.write("Connections/me/Conversations/x", {{"timestamp", backend::Timestamp{1, 0}}});
  backend.write("Connections/me/Conversations/y", {{"timestamp", backend::Timestamp{2, 0}}});
  std::vector<std::string> chat, summaries;
  // Each onData replaces the list, so the vectors hold the latest snapshot of each stream.
  toolkit::StreamSubscription s1 =
      messages.getMessages("you").listen({.onData = [&](const backend::QuerySnapshot& s) {
        chat.clear();
        for (const auto& d : s.docs())
          chat.push_back(d.id());
      }});
  toolkit::StreamSubscription s2 =
      conversations.getConversations().listen({.onData = [&](const backend::QuerySnapshot& s) {
        summaries.clear();
        for (const auto& d : s.docs())
          summaries.push_back(d.id());
      }});
  // The chat screen's window: the newest ones, newest first.
  std::vector<std::string> newest, window;
  // The count limits the window to that many newest messages, newest first: 1 gives only a, 5
  // gives both.
  toolkit::StreamSubscription s3 =
      messages.getLatestMessages("you", 1).listen({.onData = [&](const backend::QuerySnapshot& s) {
        newest.clear();
        for (const auto& d : s.docs())
          newest.push_back(d.id());
      }});
  toolkit::StreamSubscription s4 =
      messages.getLatestMessages("you", 5).listen({.onData = [&](const backend::QuerySnapshot& s) {
        window.clear();
        for (const auto& d : s.docs())
          window.push_back(d.id());
      }});
  // Pumps until every stream has delivered a non-empty snapshot.
  ASSERT_TRUE(backend.pumpUntil(
      [&] { return !chat.empty() && !summaries.empty() && !newest.empty() && !window.empty(); }));
  // The full chat is oldest first, while the summaries and both windows are newest first.
  EXPECT_THAT(chat, ElementsAre("b", "a"));
  EXPECT_THAT(summaries, ElementsAre("y", "x"));
  EXPECT_THAT(newest, ElementsAre("a"));
  EXPECT_THAT(window, ElementsAre("a", "b"));
}

}  // namespace
}  // namespace app
