// The documents client against the real plugin and store, through the messenger pair.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backend/errors.h"
#include "backend_fixture.h"
#include "toolkit/async/coroutine.h"

namespace backend::testing {
namespace {

using ::testing::ElementsAre;
using toolkit::StreamListener;
using toolkit::StreamSubscription;

// Document ids in the order the snapshot lists them, which the tests compare with expected orders.
std::vector<std::string> ids(const QuerySnapshot& snapshot) {
  std::vector<std::string> out;
  for (const auto& doc : snapshot.docs())
    out.push_back(doc.id());
  return out;
}

// Collects what one listener of a stream receives.
template <class T>
struct Recorder {
  // Every onData value in arrival order; tests read back() for the latest delivery.
  std::vector<T> events;
  // The code backendErrorCode gives for each onError, compared with strings such as "bad-request".
  std::vector<std::string> errorCodes;
  // Set by onDone; the refused-listen test pumps until it turns true.
  bool done = false;

  // The lambdas capture this, so a Recorder must outlive the subscription holding its listener;
  // each test declares the recorder before its subscription, so the subscription is destroyed
  // first.
  StreamListener<T> listener() {
    return {
        .onData = [this](const T& value) { events.push_back(value); },
        .onError =
            [this](std::exception_ptr error) { errorCodes.push_back(backendErrorCode(error)); },
        .onDone = [this] { done = true; },
    };
  }
};

// Members initialise in declaration order: main and dir must exist before app, which takes main's
// loop and messengers and dir's path.
class DocumentsTest : public ::testing::Test {
 protected:
  MainLoop main;
  TempDir dir;
  Client app{main, dir.path()};

  void seedUsers() {
    struct Row {
      const char* id;
      const char* gender;
      const char* geohash;  // nullptr: no geo point at all
    };
    // The geohashes order as u2 and u4 tied on "w4rqa", then u3 "w4rqb", u1 "w4rqn", u6 "w4rqz";
    // u2 is Male and u5 has no geo point, so females ascending by geohash are u4, u3, u1, u6.
    const Row rows[] = {
        {"u1", "Female", "w4rqn"}, {"u2", "Male", "w4rqa"},   {"u3", "Female", "w4rqb"},
        {"u4", "Female", "w4rqa"}, {"u5", "Female", nullptr}, {"u6", "Female", "w4rqz"},
    };
    for (const auto& row : rows) {
      Map data{{"user_id", row.id}, {"user_gender", row.gender}};
      if (row.geohash) {
        data.set("user_geo_point",
                 Map{{"geohash", row.geohash}, {"geopoint", GeoPoint{13.75, 100.5}}});
      }
      // Each write is awaited, so all six documents exist before the first query runs.
      main.await(app.db.collection("Users").doc(row.id).set(data));
    }
  }
};

TEST_F(DocumentsTest, QueryAppliesFiltersOrderCursorAndLimit) {
  seedUsers();
  const Query females = app.db.collection("Users").where("user_gender", "Female");
  const Query byGeohash = females.orderBy("user_geo_point.geohash");

  // u5 lacks the ordered field and is left out; u2 is filtered out.
  EXPECT_THAT(ids(main.await(byGeohash.get())), ElementsAre("u4", "u3", "u1", "u6"));
  // Descending with limit 2 takes the two largest geohashes: "w4rqz" (u6), then "w4rqn" (u1).
  EXPECT_THAT(ids(main.await(females.orderBy("user_geo_point.geohash", true).limit(2).get())),
              ElementsAre("u6", "u1"));

  const QuerySnapshot firstPage = main.await(byGeohash.limit(2).get());
  ASSERT_THAT(ids(firstPage), ElementsAre("u4", "u3"));
  // The cursor is u3, the first page's last document, so the next two are u1 and u6.
  const QuerySnapshot secondPage =
      main.await(byGeohash.startAfterDocument(firstPage.docs().back()).limit(2).get());
  EXPECT_THAT(ids(secondPage), ElementsAre("u1", "u6"));

  // A cursor from a document the query itself would not return: its (geohash, id) still
  // places it, and u4, tied on the geohash, comes after it by id.
  const DocumentSnapshot male = main.await(app.db.doc("Users/u2").get());
  // u2 and u4 share "w4rqa"; u4 coming after u2 shows ties broken by id, ("w4rqa", "u2") before
  // ("w4rqa", "u4").
  EXPECT_THAT(ids(main.await(byGeohash.startAfterDocument(male).get())),
              ElementsAre("u4", "u3", "u1", "u6"));

  // Counts follow the same rules: ordering drops u5, giving 4; the filter alone keeps u5, giving
  // 5; after the u3 cursor only u1 and u6 remain, giving 2.
  EXPECT_EQ(main.await(byGeohash.count()), 4);
  EXPECT_EQ(main.await(females.count()), 5);
  EXPECT_EQ(main.await(byGeohash.startAfterDocument(firstPage.docs().back()).count()), 2);
}

TEST_F(DocumentsTest, ValuesKeepTheirTypesAndMapOrder) {
  // Kinds a looser mapping could merge: 50 and 50.0, an integer above 2^53 that a double cannot
  // hold exactly, and a map whose keys are out of sorted order.
  const Map data{
      {"int", 50},
      {"double", 50.0},
      {"negative", -7},
      {"big", 9'007'199'254'740'993LL},
      {"text", "héllo"},
      {"flag", false},
      {"nothing", nullptr},
      {"when", Timestamp{1'700'000'000, 123'000'000}},
      {"where", GeoPoint{-33.5, 151.25}},
      {"bytes", Bytes{0, 255, 7}},
      {"list", Array{1, "two", 3.5}},
      {"gallery", Map{{"image_2", "c"}, {"image_0", "a"}, {"image_1", "b"}}},
  };
  const DocumentReference ref = app.db.collection("Things").doc("t1");
  main.await(ref.set(data));
  const DocumentSnapshot snap = main.await(ref.get());

  ASSERT_TRUE(snap.exists());
  // Map equality compares entries in order, so this also checks that gallery keeps image_2,
  // image_0, image_1 as written.
  EXPECT_EQ(snap.data(), data);  // exact: type by type, key order included
  EXPECT_TRUE(snap.get("int")->is<std::int64_t>());
  EXPECT_TRUE(snap.get("double")->is<double>());
  EXPECT_EQ(snap.get("gallery.image_1")->asString(), "b");
  // An absent key gives nullptr, and so does a path through "text", which holds a string, not a
  // map.
  EXPECT_EQ(snap.get("gallery.image_9"), nullptr);
  EXPECT_EQ(snap.get("text.deeper"), nullptr);
  EXPECT_EQ(snap.reference(), ref);
}

TEST_F(DocumentsTest, WideAndDeepDocumentsRoundTripOrAreRefusedWhole) {
  const DocumentReference ref = app.db.collection("Things").doc("wide");
  std::vector<Map::Entry> entries;
  // Keys run from "k49999" down to "k0", so any mapping that sorted keys would fail the ordered
  // comparison below.
  for (int i = 0; i < 50'000; ++i)
    entries.emplace_back("k" + std::to_string(49'999 - i), i);
  // fromEntries skips set's per-key scan, which would be quadratic over 50'000 keys; the
  // dereference relies on all keys being distinct.
  const Map wide = *Map::fromEntries(std::move(entries));
  main.await(ref.set(wide));
  EXPECT_TRUE(main.await(ref.get()).data() == wide);  // in order, and in linear time

  // nested(n) wraps 1 in n single-key maps under "a"; the document adds one more level around it.
  auto nested = [](int levels) {
    Value v = 1;
    for (int i = 0; i < levels; ++i)
      v = Map{{"a", std::move(v)}};
    return v;
  };
  const DocumentReference deep = app.db.collection("Things").doc("deep");
  // The deeper document is expected to be refused as invalid-argument with nothing stored, the one
  // a level shallower to be written; with "wide" the collection then holds 2.
  EXPECT_EQ(main.awaitErrorCode(deep.set({{"a", nested(201)}})), "invalid-argument");
  EXPECT_FALSE(main.await(deep.get()).exists());
  main.await(deep.set({{"a", nested(200)}}));
  EXPECT_EQ(main.await(app.db.collection("Things").get()).docs().size(), 2u);
}

TEST_F(DocumentsTest, UpdateAppliesDottedPathsAndTransforms) {
  const DocumentReference ref = app.db.doc("Users/me");
  main.await(ref.set({{"user_total_liked", 2}, {"user_gallery", Map{{"image_0", "a"}}}}));
  // Expected results: 2 - 1 = 1; the missing counter becomes 0 - 1 = -1; the dotted path creates
  // user_settings; deleteField removes image_0 from user_gallery.
  main.await(ref.update({
      {"user_total_liked", FieldValue::increment(-1)},
      {"user_total_disliked", FieldValue::increment(-1)},  // missing: starts at 0
      {"user_settings.user_max_distance", 50.0},           // creates the map
      {"user_gallery.image_0", FieldValue::deleteField()},
      {"user_last_login", FieldValue::serverTimestamp()},
  }));
  const DocumentSnapshot snap = main.await(ref.get());
  // Value(1) holds an integer, so this also checks the increment kept the integer type.
  EXPECT_EQ(*snap.get("user_total_liked"), Value(1));
  EXPECT_EQ(*snap.get("user_total_disliked"), Value(-1));
  EXPECT_EQ(*snap.get("user_settings.user_max_distance"), Value(50.0));
  EXPECT_EQ(snap.get("user_gallery.image_0"), nullptr);
  ASSERT_NE(snap.get("user_last_login"), nullptr);
  // A one-shot read after the write has returned sees the committed time.
  EXPECT_TRUE(snap.get("user_last_login")->is<Timestamp>());
  EXPECT_FALSE(snap.hasPendingWrites());

  // Through the reference of a snapshot, as the screens update and delete.
  main.await(snap.reference().update({{"user_status", "flagged"}}));
  EXPECT_EQ(main.await(ref.get()).get("user_status")->asString(), "flagged");
  main.await(snap.reference().deleteDocument());
  EXPECT_FALSE(main.await(ref.get()).exists());
}

TEST_F(DocumentsTest, WriteFailuresCarryTheirCode) {
  // Updating a missing document fails with not-found, while deleting one succeeds, which
  // awaitErrorCode reports as "".
  EXPECT_EQ(main.awaitErrorCode(app.db.doc("Users/nobody").update({{"a", 1}})), "not-found");
  // A missing document reads as not existing, and deleting it succeeds.
  EXPECT_FALSE(main.await(app.db.doc("Users/nobody").get()).exists());
  EXPECT_EQ(main.awaitErrorCode(app.db.doc("Users/nobody").deleteDocument()), "");
}

TEST_F(DocumentsTest, AddGivesAGeneratedIdAndPathsAreCheckedAtOnce) {
  const DocumentReference added =
      main.await(app.db.collection("FlaggedUsers").add({{"flag_reason", "spam"}}));
  // Added ids are 20 characters long, and two argument-less doc() calls are expected to give
  // different ids.
  EXPECT_EQ(added.id().size(), 20u);
  EXPECT_EQ(added.parent().path(), "FlaggedUsers");
  EXPECT_EQ(main.await(added.get()).get("flag_reason")->asString(), "spam");
  EXPECT_NE(app.db.collection("Users").doc().id(), app.db.collection("Users").doc().id());

  // Sub-collections under documents that never exist.
  const auto messages = app.db.doc("Messages/a").collection("b");
  // Neither Messages nor Messages/a is ever written, yet the sub-collection query finds m1.
  main.await(messages.doc("m1").set({{"message_text", "hi"}}));
  EXPECT_THAT(ids(main.await(messages.get())), ElementsAre("m1"));

  // Empty path, trailing slash, leading slash, empty segment, and a two-segment (document) path
  // all throw at once, before any channel call, as does a one-segment doc path.
  for (const char* bad : {"", "Users/", "/Users", "Users//x", "Users/a"}) {
    EXPECT_THROW(app.db.collection(bad), toolkit::Error) << bad;
  }
  EXPECT_THROW(app.db.doc("Users"), toolkit::Error);
  // "a..b" has an empty segment; a limit of 0 is refused.
  EXPECT_THROW(app.db.collection("Users").where("a..b", 1), toolkit::Error);
  EXPECT_THROW(app.db.collection("Users").limit(0), toolkit::Error);
}

TEST_F(DocumentsTest, LiveQuerySeesPendingThenCommittedServerTimestamp) {
  const auto room = app.db.collection("Rooms/GL/messages").orderBy("created_at", true);
  main.await(app.db.doc("Rooms/GL/messages/old")
                 .set({{"text", "old"}, {"created_at", Timestamp{1'000, 0}}}));

  Recorder<QuerySnapshot> seen;
  StreamSubscription sub = room.snapshots().listen(seen.listener());
  // The first delivery is the state at listen time, holding only "old".
  ASSERT_TRUE(main.pumpUntil([&] { return seen.events.size() == 1; }));
  EXPECT_THAT(ids(seen.events[0]), ElementsAre("old"));

  main.await(app.db.doc("Rooms/GL/messages/new")
                 .set({{"text", "new"}, {"created_at", FieldValue::serverTimestamp()}}));
  // Deliveries with pending writes may come first; this waits for one with none that holds both
  // documents.
  ASSERT_TRUE(main.pumpUntil([&] {
    return !seen.events.empty() && !seen.events.back().hasPendingWrites() &&
           seen.events.back().size() == 2;
  }));

  // Among the deliveries: the local write first, its time null and sorted as newest; the last
  // one carries the committed time.
  const auto pending = std::find_if(seen.events.begin(), seen.events.end(),
                                    [](const QuerySnapshot& s) { return s.hasPendingWrites(); });
  // The local write is expected with created_at null and sorted before "old" in descending order,
  // so a pending null time counts as newest.
  ASSERT_NE(pending, seen.events.end());
  ASSERT_THAT(ids(*pending), ElementsAre("new", "old"));
  EXPECT_TRUE(pending->docs()[0].get("created_at")->isNull());
  EXPECT_TRUE(pending->docs()[0].hasPendingWrites());
  const QuerySnapshot& committed = seen.events.back();
  EXPECT_THAT(ids(committed), ElementsAre("new", "old"));
  EXPECT_TRUE(committed.docs()[0].get("created_at")->is<Timestamp>());
  EXPECT_TRUE(seen.errorCodes.empty());
}

TEST_F(DocumentsTest, EachListenHasItsOwnListenerAndCancelStopsOnlyThatOne) {
  const DocumentReference ref = app.db.doc("Users/me");
  main.await(ref.set({{"n", 0}}));
  const toolkit::Stream<DocumentSnapshot> stream = ref.snapshots();

  Recorder<DocumentSnapshot> first;
  Recorder<DocumentSnapshot> second;
  StreamSubscription a = stream.listen(first.listener());
  StreamSubscription b = stream.listen(second.listener());
  ASSERT_TRUE(
      main.pumpUntil([&] { return first.events.size() == 1 && second.events.size() == 1; }));

  // Only a is cancelled; b must keep receiving.
  a.cancel();
  main.await(ref.update({{"n", 1}}));
  // Waits for second's committed n = 1, since a pending local delivery may arrive first.
  ASSERT_TRUE(main.pumpUntil([&] {
    return !second.events.empty() && *second.events.back().get("n") == Value(1) &&
           !second.events.back().hasPendingWrites();
  }));
  // Gives a stray delivery to first time to arrive before its count is checked.
  main.pumpFor(std::chrono::milliseconds(150));  // anything still on its way arrives now
  EXPECT_EQ(first.events.size(), 1u);

  // A late listener gets the current state at once, as a fresh listener does.
  Recorder<DocumentSnapshot> third;
  // A third listener on the same stream object gets the current n = 1 as its first delivery.
  StreamSubscription c = stream.listen(third.listener());
  ASSERT_TRUE(main.pumpUntil([&] { return !third.events.empty(); }));
  EXPECT_EQ(*third.events[0].get("n"), Value(1));

  // A listener whose subscription handle goes away stops as well.
  { StreamSubscription gone = std::move(b); }
  // b's handle was moved into gone and destroyed in the block above, so second should receive
  // nothing more.
  const std::size_t before = second.events.size();
  main.await(ref.update({{"n", 2}}));
  ASSERT_TRUE(main.pumpUntil([&] { return *third.events.back().get("n") == Value(2); }));
  main.pumpFor(std::chrono::milliseconds(150));
  EXPECT_EQ(second.events.size(), before);
}

TEST_F(DocumentsTest, MissingDocumentStreamsAsNotExistingUntilWritten) {
  Recorder<DocumentSnapshot> seen;
  StreamSubscription sub = app.db.doc("AppInfo/settings").snapshots().listen(seen.listener());
  ASSERT_TRUE(main.pumpUntil([&] { return !seen.events.empty(); }));
  // The first delivery for a missing document reports exists() false but still carries its id.
  EXPECT_FALSE(seen.events[0].exists());
  EXPECT_EQ(seen.events[0].id(), "settings");

  main.await(app.db.doc("AppInfo/settings").set({{"version", "1.3.2"}}));
  ASSERT_TRUE(main.pumpUntil([&] { return seen.events.back().exists(); }));
}

TEST_F(DocumentsTest, RefusedListenEndsTheStreamWithTheError) {
  Recorder<QuerySnapshot> seen;
  // A transform is no value to compare with: the plugin refuses the listen.
  auto sub = app.db.collection("Users")
                 .where("user_gender", Value(FieldValue::serverTimestamp()))
                 .snapshots()
                 .listen(seen.listener());
  // The refusal is expected as one error followed by done, with no data delivered.
  ASSERT_TRUE(main.pumpUntil([&] { return seen.done; }));
  EXPECT_THAT(seen.errorCodes, ElementsAre("bad-request"));
  EXPECT_TRUE(seen.events.empty());
}

TEST(DocumentsTwoClients, SeeEachOthersWrites) {
  MainLoop main;
  TempDir dir;
  Client alice(main, dir.path());
  // Both clients use one folder; the second gets a messenger pair of its own from nextMessengers.
  Client bob(main, dir.path());

  Recorder<QuerySnapshot> bobSees;
  auto sub = bob.db.collection("Connections/bob/Conversations")
                 .orderBy("timestamp", true)
                 .snapshots()
                 .listen(bobSees.listener());
  ASSERT_TRUE(main.pumpUntil([&] { return !bobSees.events.empty(); }));
  // Bob's first delivery is the empty collection, before Alice writes.
  EXPECT_TRUE(bobSees.events[0].empty());

  main.await(alice.db.doc("Connections/bob/Conversations/alice")
                 .set({{"last_message", "hi"}, {"timestamp", FieldValue::serverTimestamp()}}));
  // Waits for the committed Timestamp, not a pending null, in Bob's latest delivery.
  ASSERT_TRUE(main.pumpUntil([&] {
    return !bobSees.events.back().empty() &&
           bobSees.events.back().docs()[0].get("timestamp")->is<Timestamp>();
  }));
  EXPECT_EQ(bobSees.events.back().docs()[0].get("last_message")->asString(), "hi");

  // And back: Bob's write reaches Alice's one-shot read.
  main.await(bob.db.doc("Connections/alice/Conversations/bob").set({{"last_message", "yo"}}));
  EXPECT_EQ(main.await(alice.db.doc("Connections/alice/Conversations/bob").get())
                .get("last_message")
                ->asString(),
            "yo");
}

// --- Transactions: two clients on one folder stand for two processes ---------------------------

// One read-decide-write step: reads `doc`, lets `between` run (another writer getting in
// after the read), then queues what `decide` makes of the read.
toolkit::Future<void> readThenDecide(
    Transaction& transaction, DocumentReference doc, std::function<toolkit::Future<void>()> between,
    std::function<void(Transaction&, const DocumentReference&, const DocumentSnapshot&)> decide) {
  // The read completes before `between` runs, so anything written in `between` lands after this
  // attempt's read.
  const DocumentSnapshot read = co_await transaction.get(doc);
  co_await between();
  decide(transaction, doc, read);
}

// Sets "status" to "flagged" only over "active", as flagging a profile does.
toolkit::Future<void> flagIfActive(Transaction& transaction, DocumentReference user,
                                   std::function<toolkit::Future<void>()> between) {
  return readThenDecide(
      transaction, std::move(user), std::move(between),
      [](Transaction& t, const DocumentReference& doc, const DocumentSnapshot& read) {
        const Value* status = read.get("status");
        // The type check comes first because asString throws a typeError on a non-string.
        if (status != nullptr && status->is<std::string>() && status->asString() == "active") {
          t.update(doc, Map{{"status", "flagged"}});
        }
      });
}

// Sets "owner" to "app" only on a missing document.
toolkit::Future<void> claimIfMissing(Transaction& transaction, DocumentReference room,
                                     std::function<toolkit::Future<void>()> between) {
  return readThenDecide(
      transaction, std::move(room), std::move(between),
      [](Transaction& t, const DocumentReference& doc, const DocumentSnapshot& read) {
        if (!read.exists()) t.set(doc, Map{{"owner", "app"}});
      });
}

// Marks the document as seen, whatever it holds.
toolkit::Future<void> markSeen(Transaction& transaction, DocumentReference doc,
                               std::function<toolkit::Future<void>()> between) {
  return readThenDecide(transaction, std::move(doc), std::move(between),
                        [](Transaction& t, const DocumentReference& d, const DocumentSnapshot&) {
                          t.update(d, Map{{"status", "seen"}});
                        });
}

TEST(DocumentsTransaction, AWriteBetweenReadAndCommitRunsTheBodyAgainOnTheNewState) {
  MainLoop main;
  TempDir dir;
  Client app(main, dir.path());
  Client admin(main, dir.path());
  main.await(app.db.doc("Users/u1").set({{"status", "active"}, {"name", "Ann"}}));

  int attempts = 0;
  const DocumentReference user = app.db.doc("Users/u1");
  // On the first attempt `between` writes "blocked" after the read; the test expects the body to
  // run again, read "blocked", queue nothing, and leave the admin's status, so attempts ends at 2.
  main.await(app.db.runTransaction([&](Transaction& transaction) {
    return flagIfActive(transaction, user, [&] {
      // The administrator blocks the account while the first attempt decides.
      if (++attempts > 1) return toolkit::Future<void>::value();
      return admin.db.doc("Users/u1").update({{"status", "blocked"}});
    });
  }));
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(main.await(app.db.doc("Users/u1").get()).get("status")->asString(), "blocked");

  // Without anyone in between, one attempt writes.
  main.await(app.db.doc("Users/u2").set({{"status", "active"}}));
  attempts = 0;
  main.await(app.db.runTransaction([&](Transaction& transaction) {
    return flagIfActive(transaction, app.db.doc("Users/u2"), [&] {
      ++attempts;
      return toolkit::Future<void>::value();
    });
  }));
  // With nothing written between read and commit the body runs once and its update lands.
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(main.await(app.db.doc("Users/u2").get()).get("status")->asString(), "flagged");
}

TEST(DocumentsTransaction, EndlessConflictsGiveUpAfterTheLastAttemptWithNothingWritten) {
  MainLoop main;
  TempDir dir;
  Client app(main, dir.path());
  Client other(main, dir.path());
  main.await(app.db.doc("Counters/c").set({{"n", 0}}));
  int attempts = 0;
  // Every attempt's `between` increments n through the other client, so every attempt conflicts;
  // the result is expected to be aborted after kTransactionAttempts runs.
  const std::string code = main.awaitErrorCode(app.db.runTransaction([&](Transaction& t) {
    return markSeen(t, app.db.doc("Counters/c"), [&] {
      ++attempts;
      return other.db.doc("Counters/c").update({{"n", FieldValue::increment(1)}});
    });
  }));
  EXPECT_EQ(code, "aborted");
  EXPECT_EQ(attempts, Documents::kTransactionAttempts);
  const DocumentSnapshot after = main.await(app.db.doc("Counters/c").get());
  // One increment per attempt, so n equals the attempt count, while status was never written.
  EXPECT_EQ(after.get("n")->asInteger(), Documents::kTransactionAttempts);
  EXPECT_EQ(after.get("status"), nullptr);
}

TEST(DocumentsTransaction, ReadsOfMissingDocumentsAndFailedBodiesAreHonoured) {
  MainLoop main;
  TempDir dir;
  Client app(main, dir.path());
  Client other(main, dir.path());

  // A document read as missing that appears meanwhile is a change too.
  int attempts = 0;
  // The first attempt reads Rooms/r1 as missing and the other client creates it in between; the
  // second attempt reads it as existing, claims nothing, and owner stays "other".
  main.await(app.db.runTransaction([&](Transaction& t) {
    return claimIfMissing(t, app.db.doc("Rooms/r1"), [&] {
      if (++attempts > 1) return toolkit::Future<void>::value();
      return other.db.doc("Rooms/r1").set({{"owner", "other"}});
    });
  }));
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(main.await(app.db.doc("Rooms/r1").get()).get("owner")->asString(), "other");

  // A body that fails writes nothing and fails the call with its error.
  const std::string failed = main.awaitErrorCode(app.db.runTransaction([&](Transaction& t) {
    // The set is queued before the body's future fails, and the test expects Rooms/r2 not to be
    // written.
    t.set(app.db.doc("Rooms/r2"), {{"owner", "app"}});
    return toolkit::Future<void>::error(BackendError("invalid-argument", "decided against it"));
  }));
  EXPECT_EQ(failed, "invalid-argument");
  EXPECT_FALSE(main.await(app.db.doc("Rooms/r2").get()).exists());

  // The queued writes go together: an update of a missing document fails all of them.
  const std::string missing = main.awaitErrorCode(app.db.runTransaction([&](Transaction& t) {
    // The set of r3 and the update of a missing document are queued together; not-found with r3
    // absent shows the writes commit all or nothing.
    t.set(app.db.doc("Rooms/r3"), {{"owner", "app"}});
    t.update(app.db.doc("Rooms/none"), {{"owner", "app"}});
    return toolkit::Future<void>::value();
  }));
  EXPECT_EQ(missing, "not-found");
  EXPECT_FALSE(main.await(app.db.doc("Rooms/r3").get()).exists());
}

}  // namespace
}  // namespace backend::testing
