// The commit of a read-decide-write step: its writes go in only while its reads still hold.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"

namespace store {
namespace {

using testing::errorOf;
using testing::TempDir;

// db and other are separate store objects opened on one folder. A write through other is a change
// db did not make itself, and db's commit must notice it.
class TransactionCommitTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<SqliteDocumentStore> db = SqliteDocumentStore::open(dir.path());
  // Another process on the same folder.
  std::unique_ptr<SqliteDocumentStore> other = SqliteDocumentStore::open(dir.path());
  DocumentPath user = DocumentPath::parse("Users/u1");
  DocumentPath flag = DocumentPath::parse("FlaggedUsers/f1");

  // These are the two writes of one step: the user's status update and the new flag record. The
  // tests check whether the flag record exists to learn whether either write went in.
  std::vector<Write> flagIt() const {
    Write status;
    status.kind = Write::Kind::kUpdate;
    status.path = user;
    status.updates = {{FieldPath::parse("status"), Value("flagged")}};
    Write record;
    record.kind = Write::Kind::kSet;
    record.path = flag;
    record.data = Map{{"user", Value("u1")}};
    return {status, record};
  }
};

TEST_F(TransactionCommitTest, WritesWhileTheReadsHoldAndAbortsWithNothingWrittenOtherwise) {
  db->set(user, Map{{"status", Value("active")}, {"n", Value(1)}});
  const DocumentSnapshot read = db->get(user);

  struct Case {
    const char* name;
    std::function<void()> between;  // what another writer does after the read
  };
  const Case cases[] = {
      {"changed by another process",
       [&] {
         other->update(user, {{FieldPath::parse("status"), Value("blocked")}});
       }},
      {"replaced with equal data of another type",
       [&] {
         // Value(1.0) compares equal to Value(1), yet the commit is still expected to abort, so
         // the read check tells the stored number types apart.
         other->set(user, Map{{"status", Value("active")}, {"n", Value(1.0)}});
       }},
      {"deleted", [&] { other->deleteDocument(user); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restoring the data and reading it again gives each case a fresh snapshot, so an earlier
    // case's change cannot leak in. before is read after the interference, as the state the
    // refused commit must leave alone.
    db->set(user, read.data);
    const DocumentSnapshot fresh = db->get(user);
    c.between();
    const DocumentSnapshot before = db->get(user);
    EXPECT_EQ(errorOf([&] { db->commit(flagIt(), {fresh}); }), ErrorCode::kAborted);
    EXPECT_EQ(db->get(user).data, before.data);
    EXPECT_FALSE(db->get(flag).exists);
  }

  db->set(user, read.data);
  db->commit(flagIt(), {db->get(user)});
  EXPECT_EQ(db->get(user).get("status")->asString(), "flagged");
  EXPECT_TRUE(db->get(flag).exists);
}

TEST_F(TransactionCommitTest, AMissingReadMustStillBeMissingAndNaNStillCountsAsUnchanged) {
  // A snapshot of a missing document counts as a read too, so the commit aborts once other has
  // created the document.
  const DocumentSnapshot missing = db->get(user);
  ASSERT_FALSE(missing.exists);
  other->set(user, Map{{"status", Value("active")}});
  EXPECT_EQ(errorOf([&] { db->commit(flagIt(), {missing}); }), ErrorCode::kAborted);
  EXPECT_FALSE(db->get(flag).exists);

  // A value that is not equal to itself still reads back byte for byte the same.
  db->set(user, Map{{"status", Value("active")},
                    {"score", Value(std::numeric_limits<double>::quiet_NaN())}});
  // NaN compares unequal to itself, so a check by value equality would see this fresh read as
  // changed. The commit is expected to succeed.
  db->commit(flagIt(), {db->get(user)});
  EXPECT_EQ(db->get(user).get("status")->asString(), "flagged");
}

}  // namespace
}  // namespace store
