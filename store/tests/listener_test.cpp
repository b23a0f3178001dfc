/*
 * Exercises change listeners on a store opened in a fresh temporary folder, both for single
 * documents and for queries over Notifications. Each test registers a callback through listen that
 * collects snapshots in a Recorder, then writes through the store and waits for a given number of
 * deliveries. Every test first awaits the delivery made right after registration, which shows the
 * current state, so counts start at one. Where a test must prove nothing extra arrived, it sleeps
 * briefly before reading the Recorder, giving a stray delivery time to show up.
 */
#include <gtest/gtest.h>

#include <thread>

#include "test_support.h"

namespace store {
namespace {

using testing::ids;
using testing::Recorder;
using testing::TempDir;
using namespace std::chrono_literals;

class ListenerTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<SqliteDocumentStore> db = SqliteDocumentStore::open(dir.path());
  CollectionPath notifications = CollectionPath::parse("Notifications");

  // Q28: the receiver's notifications, newest first.
  Query inbox(const std::string& me) {
    return Query{.collection = notifications,
                 .filters = {{FieldPath::parse("n_receiver_id"), Value(me)}},
                 .orderBy = OrderBy{FieldPath::parse("timestamp"), Direction::kDescending}};
  }
  // Builds an unread notification for the given receiver; the timestamp is passed in so a test can
  // give a fixed time or a server timestamp placeholder.
  Map notification(const std::string& to, Value timestamp) {
    return Map{{"n_receiver_id", Value(to)}, {"n_read", Value(false)}, {"timestamp", timestamp}};
  }
};

// Three snapshots are expected: absent on registration, present after the set, absent after the
// delete. The write to Users/u2 sits between the last two, so a fourth snapshot would mean the
// listener reacted to a write outside its document.
TEST_F(ListenerTest, DocumentListenerFollowsExistence) {
  DocumentPath user = DocumentPath::parse("Users/u1");
  Recorder<DocumentSnapshot> seen;
  auto reg = db->listen(user, {.onSnapshot = [&](const DocumentSnapshot& s) { seen.add(s); }});
  ASSERT_TRUE(seen.waitFor(1));
  db->set(user, Map{{"user_status", Value("active")}});
  ASSERT_TRUE(seen.waitFor(2));
  db->set(DocumentPath::parse("Users/u2"), Map{{"user_status", Value("active")}});
  db->deleteDocument(user);
  ASSERT_TRUE(seen.waitFor(3));
  std::this_thread::sleep_for(50ms);
  auto items = seen.items();
  ASSERT_EQ(items.size(), 3u) << "a write to another document was delivered";
  EXPECT_FALSE(items[0].exists);
  EXPECT_TRUE(items[1].exists);
  EXPECT_EQ(*items[1].get("user_status"), Value("active"));
  EXPECT_FALSE(items[2].exists);
}

// The listener must deliver the whole sorted result, but only when something in it changes. The
// write for someone else matches no filter, so it must add no snapshot. The n_read update keeps
// the same ids, newest first, yet still counts as a change because a matched document's content
// differs.
TEST_F(ListenerTest, QueryListenerDeliversTheWholeResultOnlyWhenItChanges) {
  db->set(notifications.doc("n1"), notification("me", Value(Timestamp{100, 0})));
  Recorder<QuerySnapshot> seen;
  auto reg = db->listen(inbox("me"), {.onSnapshot = [&](const QuerySnapshot& s) { seen.add(s); }});
  ASSERT_TRUE(seen.waitFor(1));
  db->set(notifications.doc("n2"), notification("me", Value(Timestamp{200, 0})));
  ASSERT_TRUE(seen.waitFor(2));
  db->set(notifications.doc("other"), notification("someone else", Value(Timestamp{300, 0})));
  db->update(notifications.doc("n1"), {{FieldPath::parse("n_read"), Value(true)}});
  ASSERT_TRUE(seen.waitFor(3));
  std::this_thread::sleep_for(50ms);
  auto items = seen.items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(ids(items[0]), (std::vector<std::string>{"n1"}));
  EXPECT_EQ(ids(items[1]), (std::vector<std::string>{"n2", "n1"}));
  EXPECT_EQ(ids(items[2]), (std::vector<std::string>{"n2", "n1"}));
  EXPECT_EQ(*items[2].docs[1].get("n_read"), Value(true));
}

// Adding with a server timestamp gives two deliveries after the initial one: a pending view with
// the field still null and the snapshot flagged as pending, then the committed view.
TEST_F(ListenerTest, ServerTimestampsShowPendingThenCommitted) {
  // An existing notification dated in the future still sorts after the pending one.
  db->set(notifications.doc("old"), notification("me", Value(Timestamp{4000000000, 0})));
  Recorder<QuerySnapshot> seen;
  auto reg = db->listen(inbox("me"), {.onSnapshot = [&](const QuerySnapshot& s) { seen.add(s); }});
  ASSERT_TRUE(seen.waitFor(1));
  DocumentPath added = db->add(notifications, notification("me", Value::serverTimestamp()));
  // get right after add already returns a real timestamp, and the last check shows it is the same
  // value the listener later delivers.
  DocumentSnapshot read = db->get(added);
  EXPECT_EQ(read.get("timestamp")->type(), Value::Type::kTimestamp);
  ASSERT_TRUE(seen.waitFor(3));
  auto items = seen.items();
  const QuerySnapshot& pending = items[1];
  EXPECT_TRUE(pending.hasPendingWrites);
  // While its timestamp is still null, the new document sorts ahead of the far-dated one, and the
  // existing document is not itself flagged as pending.
  EXPECT_EQ(ids(pending), (std::vector<std::string>{added.id(), "old"}));
  EXPECT_TRUE(pending.docs[0].get("timestamp")->isNull());
  EXPECT_FALSE(pending.docs[1].hasPendingWrites);
  const QuerySnapshot& committed = items[2];
  EXPECT_FALSE(committed.hasPendingWrites);
  // Once committed, the resolved time is earlier than the existing notification's date, so
  // descending order now puts "old" first.
  EXPECT_EQ(ids(committed), (std::vector<std::string>{"old", added.id()}));
  EXPECT_EQ(*committed.docs[1].get("timestamp"), *read.get("timestamp"));
}

// Gives the same pending-then-committed sequence for one document: the pending view keeps the
// untouched user_status and shows user_last_login as null, and the committed view holds a
// timestamp.
TEST_F(ListenerTest, PendingViewOfADocument) {
  DocumentPath user = DocumentPath::parse("Users/u1");
  db->set(user, Map{{"user_status", Value("active")}});
  Recorder<DocumentSnapshot> seen;
  auto reg = db->listen(user, {.onSnapshot = [&](const DocumentSnapshot& s) { seen.add(s); }});
  ASSERT_TRUE(seen.waitFor(1));
  db->update(user, {{FieldPath::parse("user_last_login"), Value::serverTimestamp()}});
  ASSERT_TRUE(seen.waitFor(3));
  auto items = seen.items();
  EXPECT_TRUE(items[1].hasPendingWrites);
  EXPECT_TRUE(items[1].get("user_last_login")->isNull());
  EXPECT_EQ(*items[1].get("user_status"), Value("active"));
  EXPECT_FALSE(items[2].hasPendingWrites);
  EXPECT_EQ(items[2].get("user_last_login")->type(), Value::Type::kTimestamp);
}

// With the 5 ms pause, cancel usually comes while the callback for the set is still in its 20 ms
// sleep. The count read right after cancel must stay fixed through the next write and a 100 ms
// wait.
TEST_F(ListenerTest, CancelStopsDeliveryAtOnce) {
  DocumentPath user = DocumentPath::parse("Users/u1");
  Recorder<DocumentSnapshot> seen;
  auto reg = db->listen(user, {.onSnapshot = [&](const DocumentSnapshot& s) {
                          std::this_thread::sleep_for(20ms);  // a slow callback
                          seen.add(s);
                        }});
  ASSERT_TRUE(seen.waitFor(1));
  db->set(user, Map{{"a", Value(1)}});
  std::this_thread::sleep_for(5ms);
  reg.cancel();  // waits for a callback in progress
  size_t atCancel = seen.size();
  db->set(user, Map{{"a", Value(2)}});
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(seen.size(), atCancel);
  EXPECT_FALSE(reg.active());
}

// The callback reads through the store and cancels its own registration from inside a delivery.
// The held mutex blocks the first callback until listen has returned and reg is assigned, so
// reg.cancel never runs on an empty registration. The exists check skips the initial snapshot of
// the absent document, so exactly one recorded read is expected even after the second set.
TEST_F(ListenerTest, CallbacksMayUseTheStoreAndCancelThemselves) {
  DocumentPath user = DocumentPath::parse("Users/u1");
  Recorder<DocumentSnapshot> seen;
  ListenerRegistration reg;
  std::mutex m;
  std::unique_lock hold(m);  // the callback waits until reg is assigned
  reg = db->listen(user, {.onSnapshot = [&](const DocumentSnapshot& s) {
                     std::lock_guard wait(m);
                     if (s.exists) {
                       seen.add(db->get(DocumentPath::parse("Users/u1")));
                       reg.cancel();
                     }
                   }});
  hold.unlock();
  db->set(user, Map{{"a", Value(1)}});
  ASSERT_TRUE(seen.waitFor(1));
  db->set(user, Map{{"a", Value(2)}});
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(seen.size(), 1u);
}

// The cursor document lacks the timestamp the query orders by, so the listener must report through
// onError and never call onSnapshot.
TEST_F(ListenerTest, InvalidQueryReportsAnError) {
  db->set(notifications.doc("n1"), Map{{"x", Value(1)}});
  Query q = inbox("me");
  q.startAfter = db->get(notifications.doc("n1"));  // has no timestamp to continue from
  Recorder<std::string> errors;
  auto reg = db->listen(q, {.onSnapshot = [](const QuerySnapshot&) { ADD_FAILURE(); },
                            .onError = [&](const StoreError& e) { errors.add(e.what()); }});
  ASSERT_TRUE(errors.waitFor(1));
}

// A second store opened on the same folder does the write, and the first store's listener must see
// it as its second snapshot.
TEST_F(ListenerTest, TwoStoresOnOneFolderSeeEachOther) {
  auto other = SqliteDocumentStore::open(dir.path());
  Recorder<QuerySnapshot> seen;
  auto reg = db->listen(inbox("me"), {.onSnapshot = [&](const QuerySnapshot& s) { seen.add(s); }});
  ASSERT_TRUE(seen.waitFor(1));
  other->set(notifications.doc("n1"), notification("me", Value(Timestamp{1, 0})));
  ASSERT_TRUE(seen.waitFor(2));
  EXPECT_EQ(ids(seen.items()[1]), (std::vector<std::string>{"n1"}));
}

}  // namespace
}  // namespace store
