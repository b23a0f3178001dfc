#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "test_support.h"

extern char** environ;

namespace store {
namespace {

using testing::Recorder;
using testing::TempDir;

// A child running the writer helper, its standard output readable line by line.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    args.insert(args.begin(), STORE_TEST_WRITER);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("spawn");
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait();
    }
    if (out_) fclose(out_);
  }
  bool readLine(std::string& line) {
    char buf[256];
    if (!fgets(buf, sizeof buf, out_)) return false;
    line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return true;
  }
  void kill9() { kill(pid_, SIGKILL); }
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

TEST(ProcessTest, AnotherProcessWriteReachesAListener) {
  TempDir dir;
  auto db = SqliteDocumentStore::open(dir.path());
  DocumentPath doc = DocumentPath::parse("Users/u1");
  Recorder<DocumentSnapshot> seen;
  auto reg = db->listen(doc, {.onSnapshot = [&](const DocumentSnapshot& s) { seen.add(s); }});
  ASSERT_TRUE(seen.waitFor(1));
  Child child({"set", dir.path().string(), "Users/u1", "user_fullname", "From Elsewhere"});
  int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(seen.waitFor(2));
  EXPECT_EQ(*seen.items()[1].get("user_fullname"), Value("From Elsewhere"));
}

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
  EXPECT_GE(db->count(q), static_cast<int64_t>(acked.size()));
  db->set(items.doc("after"), Map{{"n", Value(-1)}});
  EXPECT_TRUE(db->get(items.doc("after")).exists);
}

}  // namespace
}  // namespace store
