/*
 * Starts separate processes through Child, giving each a command and the store folder. The tests
 * check that a write made in another process reaches a listener, that writes the child
 * acknowledged survive a hard kill, and that concurrent increments from several processes all
 * land. Exit status is read with the POSIX wait macros.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "child_process.h"
#include "test_support.h"

namespace store {
namespace {

using testing::Child;
using testing::Recorder;
using testing::TempDir;

TEST(ProcessTest, AnotherProcessWriteReachesAListener) {
  TempDir dir;
  auto db = SqliteDocumentStore::open(dir.path());
  DocumentPath doc = DocumentPath::parse("Users/u1");
  Recorder<DocumentSnapshot> seen;
  auto reg = db->listen(doc, {.onSnapshot = [&](const DocumentSnapshot& s) { seen.add(s); }});
  ASSERT_TRUE(seen.waitFor(1));
  // The child sets one field on Users/u1 and must exit with code 0 before the second snapshot is
  // awaited.
  Child child({"set", dir.path().string(), "Users/u1", "user_fullname", "From Elsewhere"});
  int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(seen.waitFor(2));
  EXPECT_EQ(*seen.items()[1].get("user_fullname"), Value("From Elsewhere"));
}

// The writer's wake-up reaches a listener long before its poll would: this store polls only
// every 60 s. Without the shared wake-up file (here a folder stands in its way) it still hears
// of the commit, by polling.
TEST(ProcessTest, AnotherProcessCommitWakesTheListenerAndPollingRemainsTheFallback) {
  for (bool wakeFileUsable : {true, false}) {
    TempDir dir;
    if (!wakeFileUsable) std::filesystem::create_directory(dir.path() / "documents.wake");
    // When the wake file is usable, the poll interval is 60 s, far past the 20 s wait, so only the
    // wake-up can deliver in time. When a folder blocks its path, the 50 ms poll must deliver
    // instead.
    const auto poll =
        wakeFileUsable ? std::chrono::milliseconds(60'000) : std::chrono::milliseconds(50);
    auto db = SqliteDocumentStore::open(dir.path(), {.pollInterval = poll});
    DocumentPath doc = DocumentPath::parse("Users/u1");
    Recorder<DocumentSnapshot> seen;
    auto reg = db->listen(doc, {.onSnapshot = [&](const DocumentSnapshot& s) { seen.add(s); }});
    ASSERT_TRUE(seen.waitFor(1));
    Child child({"set", dir.path().string(), "Users/u1", "user_fullname", "Woken"});
    // A raw status of 0 means a normal exit with code 0.
    ASSERT_EQ(child.wait(), 0);
    ASSERT_TRUE(seen.waitFor(2, std::chrono::seconds(20))) << wakeFileUsable;
    EXPECT_EQ(*seen.items()[1].get("user_fullname"), Value("Woken"));
  }
}

// Each line read from the child is taken as an acknowledged id. At least 300 are read, the child
// is killed with SIGKILL mid-run, and then the pipe is drained. After reopening, every id must
// exist with n equal to the number after its first character, e.g. an id "x42" must hold 42.
TEST(ProcessTest, KilledWriterLosesNothingAcknowledged) {
  TempDir dir;
  SqliteDocumentStore::open(dir.path());  // the schema exists before the child starts
  std::vector<std::string> acked;
  {
    Child child({"batch", dir.path().string(), "1000000"});
    std::string line;
    while (acked.size() < 300 && child.readLine(line))
      acked.push_back(line);
    child.kill9();
    // Whatever was printed after the last read was acknowledged too.
    while (child.readLine(line))
      acked.push_back(line);
    int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  ASSERT_GE(acked.size(), 300u);
  auto db = SqliteDocumentStore::open(dir.path());
  CollectionPath items = CollectionPath::parse("Items");
  for (const auto& id : acked) {
    DocumentSnapshot snap = db->get(items.doc(id));
    ASSERT_TRUE(snap.exists) << id;
    EXPECT_EQ(*snap.get("n"), Value(std::stol(id.substr(1))));
  }
  // The store still takes writes and indexes after the crash.
  Query q{.collection = items, .orderBy = OrderBy{FieldPath::parse("n"), Direction::kDescending}};
  // The count may exceed the acknowledged ids, because writes committed after the last printed
  // line also survive.
  EXPECT_GE(db->count(q), static_cast<int64_t>(acked.size()));
  db->set(items.doc("after"), Map{{"n", Value(-1)}});
  EXPECT_TRUE(db->get(items.doc("after")).exists);
}

// Four children each apply 250 increments to one counter that starts at 0. Each must exit with 0,
// and the final value must be exactly 1000, so no increment was lost or failed on a lock.
TEST(ProcessTest, ConcurrentWriterProcessesKeepEveryIncrementAndNeverSeeALock) {
  TempDir dir;
  DocumentPath counter = DocumentPath::parse("Counters/c");
  SqliteDocumentStore::open(dir.path())->set(counter, Map{{"n", Value(0)}});
  constexpr int kWriters = 4;
  constexpr int kEach = 250;
  std::vector<std::unique_ptr<Child>> children;
  for (int i = 0; i < kWriters; ++i) {
    children.push_back(std::make_unique<Child>(std::vector<std::string>{
        "increment", dir.path().string(), counter.str(), std::to_string(kEach)}));
  }
  for (auto& child : children) {
    int status = child->wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  EXPECT_EQ(*SqliteDocumentStore::open(dir.path())->get(counter).get("n"), Value(kWriters * kEach));
}

}  // namespace
}  // namespace store
