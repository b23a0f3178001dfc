#include <gtest/gtest.h>
#include <sqlite3.h>

#include "child_process.h"
#include "test_support.h"

namespace store {
namespace {

using testing::Child;
using testing::errorOf;
using testing::ids;
using testing::TempDir;

// What the database file holds, read beside the store.
int64_t countRows(const std::filesystem::path& dir, const char* table) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2((dir / "documents.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  const std::string sql = std::string("SELECT count(*) FROM ") + table;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
  int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

const std::vector<IndexDeclaration> kDeclared = {
    // Filters in another order than queries give them: the same index.
    {.collection = "Items", .filters = {"kind", "colour"}, .orderBy = "rank"},
    {.collection = "Items", .filters = {"kind"}},
    {.collection = "Chats/*/*", .orderBy = "at"},
};

Query byKind(const std::string& kind) {
  return Query{.collection = CollectionPath::parse("Items"),
               .filters = {{FieldPath::parse("colour"), Value("red")},
                           {FieldPath::parse("kind"), Value(kind)}},
               .orderBy = OrderBy{FieldPath::parse("rank")}};
}

// Declared indexes exist before the first write, and every write keeps them, also one from a
// process that did not declare them; their queries then build nothing.
TEST(DeclaredIndexTest, KeptFromTheFirstWriteByEveryProcess) {
  TempDir dir;
  auto db = SqliteDocumentStore::open(dir.path(), {.indexes = kDeclared});
  EXPECT_EQ(countRows(dir.path(), "index_defs"), 3);
  EXPECT_EQ(countRows(dir.path(), "index_rows"), 0);

  CollectionPath items = CollectionPath::parse("Items");
  db->set(items.doc("b"), Map{{"kind", Value("cup")}, {"colour", Value("red")}, {"rank", 2}});
  db->set(items.doc("a"), Map{{"kind", Value("cup")}, {"colour", Value("red")}, {"rank", 1}});
  db->set(items.doc("noRank"), Map{{"kind", Value("cup")}, {"colour", Value("red")}});
  db->set(DocumentPath::parse("Chats/u1/u2/m1"), Map{{"at", Value(5)}});
  // kind+colour+rank: a, b (not noRank, which lacks the rank); kind: all three; chats: m1.
  EXPECT_EQ(countRows(dir.path(), "index_rows"), 6);

  // Another process writes with no declarations of its own, and keeps them all the same.
  Child writer({"set", dir.path().string(), "Items/c", "kind", "cup"});
  ASSERT_EQ(writer.wait(), 0);
  EXPECT_EQ(countRows(dir.path(), "index_rows"), 7);
  db->update(items.doc("c"),
             {{FieldPath::parse("colour"), Value("red")}, {FieldPath::parse("rank"), Value(0)}});
  EXPECT_EQ(countRows(dir.path(), "index_rows"), 8);

  EXPECT_EQ(ids(db->query(byKind("cup"))), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(db->count(byKind("cup")), 3);
  EXPECT_EQ(ids(db->query({.collection = CollectionPath::parse("Chats/u1/u2"),
                           .orderBy = OrderBy{FieldPath::parse("at")}})),
            (std::vector<std::string>{"m1"}));
  EXPECT_EQ(
      ids(db->query({.collection = items, .filters = {{FieldPath::parse("kind"), Value("cup")}}})),
      (std::vector<std::string>{"a", "b", "c", "noRank"}));
  EXPECT_EQ(countRows(dir.path(), "index_defs"), 3);

  // A shape nobody declared still works; its index is made then.
  EXPECT_EQ(ids(db->query({.collection = items,
                           .filters = {{FieldPath::parse("kind"), Value("cup")}},
                           .orderBy = OrderBy{FieldPath::parse("rank"), Direction::kDescending}})),
            (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(countRows(dir.path(), "index_defs"), 4);
}

// A folder written before the declarations gets them filled on open, once.
TEST(DeclaredIndexTest, FilledOnOpenFromStoredDocumentsOnce) {
  TempDir dir;
  {
    auto plain = SqliteDocumentStore::open(dir.path());
    CollectionPath items = CollectionPath::parse("Items");
    for (int i = 0; i < 30; ++i) {
      plain->set(items.doc("i" + std::to_string(i)), Map{{"kind", Value(i % 2 ? "cup" : "plate")},
                                                         {"colour", Value("red")},
                                                         {"rank", Value(30 - i)}});
    }
  }
  auto db = SqliteDocumentStore::open(dir.path(), {.indexes = kDeclared});
  EXPECT_EQ(countRows(dir.path(), "index_rows"), 60);  // both Items indexes hold all 30
  QuerySnapshot cups = db->query(byKind("cup"));
  ASSERT_EQ(cups.docs.size(), 15u);
  EXPECT_EQ(cups.docs.front().id(), "i29");
  EXPECT_EQ(cups.docs.back().id(), "i1");
  db.reset();

  auto again = SqliteDocumentStore::open(dir.path(), {.indexes = kDeclared});
  EXPECT_EQ(countRows(dir.path(), "index_defs"), 3);
  EXPECT_EQ(countRows(dir.path(), "index_rows"), 60);
}

TEST(DeclaredIndexTest, MalformedDeclarationsAreRefused) {
  const std::vector<IndexDeclaration> bad = {
      {.collection = "*", .filters = {"a"}},                 // no root collection named
      {.collection = "Users/u1", .filters = {"a"}},          // a document, not a collection
      {.collection = "Users"},                               // neither filters nor order
      {.collection = "Users", .filters = {"user..status"}},  // an empty field segment
      {.collection = "", .orderBy = "timestamp"},            // no collection at all
  };
  for (const auto& d : bad) {
    TempDir dir;
    EXPECT_EQ(errorOf([&] { SqliteDocumentStore::open(dir.path(), {.indexes = {d}}); }),
              ErrorCode::kInvalidArgument)
        << d.collection;
  }
}

}  // namespace
}  // namespace store
