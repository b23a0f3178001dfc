// The public rooms against a temporary backend, with the client's wall clock held still.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/country_chat_api.h"
#include "support/backend_fixture.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The client's clock starts here. The rate limit and mute cases store times relative to this value
// and move `now` away from it, so every age in those cases is an exact number of milliseconds.
constexpr std::int64_t kNow = 1'750'000'000'000;  // ms since the epoch

// Each test gets a fresh temporary backend. The fixture's `now` field drives the client's clock,
// so a test changes the time by assigning to it.
class CountryChatTest : public testing::BackendTest {
 public:
  // The case tables below act on the fixture from lambdas.
  using testing::BackendTest::backend;

  // The text of the refusal the send fails with, "" when it succeeds.
  std::string sendResult(const std::string& text, const std::string& sender = "me") {
    // Sends to room TH with a fixed sender name and photo, and waits for the result. A
    // CountryChatRefusal becomes its text. Any other exception escapes and fails the test.
    try {
      backend.await(api.sendMessage("TH", text, sender, "Ann", "https://photo/ann"));
      return "";
    } catch (const CountryChatRefusal& refusal) {
      return refusal.what();
    }
  }
  // Writes straight to the store, past every check in the client, so a test can seed any history.
  // `createdAt` is a Value so that a case can pass null for a message that has no time yet.
  void putMessage(const std::string& id, const std::string& sender, backend::Value createdAt) {
    backend.write("CountryChatMessages/TH/messages/" + id,
                  {{"sender_user_id", sender}, {"message_text", "x"}, {"created_at", createdAt}});
  }
  // The ids stored in room TH. Tests count these to see whether a send wrote anything.
  std::vector<std::string> messageIds() { return backend.idsIn("CountryChatMessages/TH/messages"); }
  static backend::Timestamp at(std::int64_t millis) {
    return backend::Timestamp::fromMillis(millis);
  }

  std::int64_t now = kNow;
  // The lambda reads `now` on each call, not once at construction, so later assignments to `now`
  // take effect on the next request.
  CountryChatApi api{backend.db, [this] { return now; }};
};

// The limit is 500 UTF-16 units, counted after trimming. 500 letters padded with blanks pass. 250
// emoji are 500 units and pass. One more emoji makes 502 units and is refused. Blank and empty
// text are both refused as empty.
TEST_F(CountryChatTest, TextIsTrimmedAndMeasuredInUtf16Units) {
  std::string emoji250;
  for (int i = 0; i < 250; ++i)
    emoji250 += "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
  struct Case {
    std::string text;
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"   \t\n ", kRoomMessageEmpty},
      {"", kRoomMessageEmpty},
      {"  " + std::string(500, 'a') + "  ", ""},
      {std::string(501, 'a'), kRoomMessageTooLong},
      {emoji250, ""},
      {emoji250 + "\xF0\x9F\x98\x80", kRoomMessageTooLong},
  };
  // Counts the sends that should have stored a message, so each case can check that a success adds
  // exactly one message and a refusal adds none.
  int sent = 0;
  // Stored messages carry the store's own time; keep each send clear of the previous one.
  now = backend::Timestamp::now().toMillis();
  for (const Case& c : cases) {
    // Labels a failure with the first 12 bytes of the case text.
    SCOPED_TRACE(c.text.substr(0, 12));
    // Ten seconds is well past the 3000 ms window that the rate limit test pins down.
    now += 10'000;  // clear of the rate limit
    EXPECT_EQ(sendResult(c.text), c.refusal);
    if (c.refusal.empty()) ++sent;
    EXPECT_EQ(messageIds().size(), static_cast<std::size_t>(sent));
  }
}

// Checks the exact fields written, in the order the stored map yields them. Only the text is
// trimmed. The send adds one log line naming the sender and the room.
TEST_F(CountryChatTest, StoredMessageIsTrimmedAndLogged) {
  toolkit::DebugLogCapture log(false);
  EXPECT_EQ(sendResult("  hello room \n"), "");
  ASSERT_EQ(messageIds().size(), 1u);
  const backend::Map stored = *backend.read("CountryChatMessages/TH/messages/" + messageIds()[0]);
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored)
    keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("room_id", "sender_user_id", "sender_name", "sender_photo_link",
                                "message_text", "status", "created_at"));
  EXPECT_EQ(stored.find("message_text")->asString(), "hello room");
  EXPECT_EQ(stored.find("status")->asString(), "active");
  EXPECT_EQ(stored.find("room_id")->asString(), "TH");
  EXPECT_THAT(log.lines(), ElementsAre("sendMessage() -> message sent by me in room TH"));
}

// A send is limited when the sender's newest message among the room's ten newest is under 3000 ms
// old. At 2999 ms it is limited, at 3000 ms it is not. Ten newer messages from others push the own
// message out of the ten, so it is not limited. With nine, it is still the tenth and counts. An
// own message with no time, or no own message at all, never limits.
TEST_F(CountryChatTest, RateLimitLooksAtTheSendersNewestOfTheTenNewest) {
  struct Case {
    const char* name;
    std::function<void(CountryChatTest&)> seed;
    std::int64_t age;  // how long ago "now" is after the own message
    bool limited;
  };
  const std::vector<Case> cases{
      {"2999 ms old", [](CountryChatTest& t) { t.putMessage("m0", "me", at(kNow)); }, 2999, true},
      {"3000 ms old", [](CountryChatTest& t) { t.putMessage("m0", "me", at(kNow)); }, 3000, false},
      {"ten newer messages of others between",
       [](CountryChatTest& t) {
         t.putMessage("m0", "me", at(kNow));
         for (int i = 1; i <= 10; ++i)
           t.putMessage("o" + std::to_string(i), "other", at(kNow + i));
       },
       100, false},
      {"nine newer messages of others between",
       [](CountryChatTest& t) {
         t.putMessage("m0", "me", at(kNow));
         for (int i = 1; i <= 9; ++i)
           t.putMessage("o" + std::to_string(i), "other", at(kNow + i));
       },
       100, true},
      {"own newest not yet stamped", [](CountryChatTest& t) { t.putMessage("m0", "me", nullptr); },
       0, false},
      {"no own message", [](CountryChatTest& t) { t.putMessage("o1", "other", at(kNow)); }, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the room before each case so that no seed leaks into the next one.
    for (const std::string& id : messageIds())
      backend.await(backend.db.doc("CountryChatMessages/TH/messages/" + id).deleteDocument());
    c.seed(*this);
    // Every seed puts the own message at kNow, so this makes the message exactly `age`
    // milliseconds old.
    now = kNow + c.age;
    EXPECT_EQ(backend.await(api.isRateLimited("me", "TH")), c.limited);
  }
  // The send refuses at the limit and goes through once the window has passed.
  for (const std::string& id : messageIds())
    backend.await(backend.db.doc("CountryChatMessages/TH/messages/" + id).deleteDocument());
  // The same boundary through sendMessage. It refuses at 2999 ms and accepts at 3000 ms, when the
  // window has passed.
  putMessage("m0", "me", at(kNow));
  now = kNow + 2999;
  EXPECT_EQ(sendResult("again"), kRoomRateLimited);
  now = kNow + 3000;
  EXPECT_EQ(sendResult("again"), "");
}

// The mute lives in the document CountryChatMutes/<user>_<room>. A missing document means no mute.
// A null or absent muted_until means a mute without end. An end after now mutes, and an end equal
// to now has already expired.
TEST_F(CountryChatTest, MuteAppliesUntilItsEnd) {
  struct Case {
    const char* name;
    std::optional<backend::Map> mute;
    bool muted;
  };
  const std::vector<Case> cases{
      {"no mute", std::nullopt, false},
      {"no end", backend::Map{{"muted_until", nullptr}}, true},
      {"no end written", backend::Map{{"other", 1}}, true},
      {"ends later", backend::Map{{"muted_until", at(kNow + 1)}}, true},
      {"ends now", backend::Map{{"muted_until", at(kNow)}}, false},
      {"ended", backend::Map{{"muted_until", at(kNow - 60'000)}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deletes the document first, so the "no mute" case really has none and each case starts from
    // nothing.
    backend.await(backend.db.doc("CountryChatMutes/me_TH").deleteDocument());
    if (c.mute) backend.write("CountryChatMutes/me_TH", *c.mute);
    EXPECT_EQ(backend.await(api.isUserMuted("me", "TH")), c.muted);
  }
  // A mute without end turns the send into a refusal, and nothing reaches the room.
  backend.write("CountryChatMutes/me_TH", {{"muted_until", nullptr}});
  EXPECT_EQ(sendResult("hello"), kRoomMuted);
  EXPECT_THAT(messageIds(), IsEmpty());
  // A mute in another room does not count here.
  EXPECT_FALSE(backend.await(api.isUserMuted("me", "GL")));
}

// The own message at kNow and a mute without end are both in place. The length check is reported
// first. Valid text at age 0 is reported as rate limited. Five seconds later the window has
// passed, so the mute is what refuses. No refusal writes a message or a log line.
TEST_F(CountryChatTest, ChecksRunInOrderAndRefusalsWriteNothing) {
  putMessage("m0", "me", at(kNow));
  backend.write("CountryChatMutes/me_TH", {{"muted_until", nullptr}});
  toolkit::DebugLogCapture log(false);
  EXPECT_EQ(sendResult(std::string(501, 'x')), kRoomMessageTooLong);
  EXPECT_EQ(sendResult("fine"), kRoomRateLimited);
  now += 5000;
  EXPECT_EQ(sendResult("fine"), kRoomMuted);
  EXPECT_THAT(messageIds(), ElementsAre("m0"));
  EXPECT_THAT(log.lines(), IsEmpty());
}

// The first call for a code creates the room document with these fields. The room name is a fixed
// prefix followed by the country name. A later call returns the stored room unchanged, ignoring
// the new name and keeping created_at. Code GL always gets the name Global. Only creations are
// logged.
TEST_F(CountryChatTest, RoomIsCreatedOnceAndTheGlobalRoomIsAlwaysGlobal) {
  toolkit::DebugLogCapture log(false);
  const backend::DocumentSnapshot created = backend.await(api.getUserCountryRoom("TH", "Thailand"));
  ASSERT_TRUE(created.exists());
  std::vector<std::string> keys;
  for (const auto& [key, value] : created.data())
    keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("room_id", "country_code", "country_name", "room_name", "is_active",
                                "created_at", "updated_at"));
  EXPECT_EQ(created.get("room_name")->asString(), "Orvella Thailand");
  EXPECT_TRUE(created.get("is_active")->asBool());
  const backend::Timestamp createdAt = created.get("created_at")->asTimestamp();

  // A second call for TH with another name writes nothing. The stored country name and creation
  // time still hold.
  const backend::DocumentSnapshot again = backend.await(api.getUserCountryRoom("TH", "Other"));
  EXPECT_EQ(again.get("country_name")->asString(), "Thailand");
  EXPECT_EQ(again.get("created_at")->asTimestamp(), createdAt);

  const backend::DocumentSnapshot global = backend.await(api.getUserCountryRoom("GL", "Unknown"));
  EXPECT_EQ(global.get("country_name")->asString(), "Global");
  EXPECT_EQ(global.get("room_name")->asString(), "Orvella Global");
  EXPECT_THAT(log.lines(),
              ElementsAre("getUserCountryRoom() -> created new room: Orvella Thailand (TH)",
                          "getUserCountryRoom() -> created new room: Orvella Global (GL)"));
  // A code that is not one path segment never reaches the store.
  EXPECT_THROW(backend.await(api.getUserCountryRoom("TH/messages", "x")), toolkit::Error);
}

// Forty messages m100 to m139, each a millisecond newer than the one before. The live stream
// returns all forty, newest first. An older page taken after m135 holds the next 30 messages by
// age, m134 down to m105.
TEST_F(CountryChatTest, OlderMessagesContinueAfterTheOldestShown) {
  for (int i = 0; i < 40; ++i)
    putMessage("m" + std::to_string(100 + i), "u", at(kNow + i));
  std::vector<backend::QuerySnapshot> live;
  toolkit::StreamSubscription sub = api.getMessages("TH").listen(
      {.onData = [&](const backend::QuerySnapshot& s) { live.push_back(s); }});
  ASSERT_TRUE(backend.pumpUntil([&] { return !live.empty(); }));
  ASSERT_EQ(live.back().size(), 40u);
  EXPECT_EQ(live.back().docs().front().id(), "m139");

  const backend::DocumentSnapshot oldestShown = live.back().docs()[4];  // m135
  const backend::QuerySnapshot older = backend.await(api.getOlderMessages("TH", oldestShown));
  ASSERT_EQ(older.size(), 30u);
  EXPECT_EQ(older.docs().front().id(), "m134");
  EXPECT_EQ(older.docs().back().id(), "m105");
}

// The report takes room, message, reporter and reported user from the arguments. Reason, notes and
// status are fixed values. The store gives it a creation time.
TEST_F(CountryChatTest, ReportNamesTheRoomAndTheMessage) {
  toolkit::DebugLogCapture log(false);
  backend.await(api.reportMessage("TH", "msg42", "bad", "me"));
  const std::vector<std::string> ids = backend.idsIn("CountryChatReports");
  ASSERT_EQ(ids.size(), 1u);
  const backend::Map report = *backend.read("CountryChatReports/" + ids[0]);
  EXPECT_EQ(report.find("room_id")->asString(), "TH");
  EXPECT_EQ(report.find("message_id")->asString(), "msg42");
  EXPECT_EQ(report.find("reporter_user_id")->asString(), "me");
  EXPECT_EQ(report.find("reported_user_id")->asString(), "bad");
  EXPECT_EQ(report.find("reason")->asString(), "inappropriate");
  EXPECT_EQ(report.find("notes")->asString(), "Reported from country chat");
  EXPECT_EQ(report.find("report_status")->asString(), "pending");
  EXPECT_TRUE(report.find("created_at")->is<backend::Timestamp>());
  EXPECT_THAT(log.lines(), ElementsAre("reportMessage() -> report filed by me against bad"));
}

}  // namespace
}  // namespace app
