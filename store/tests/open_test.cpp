/*
 * Checks how opening a store folder treats database files it did not make or cannot read, and how
 * the backend folder is chosen. runSql edits the file through SQLite directly, outside the store,
 * to set up each damaged state. Each refused file must keep its size after the failed open.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

#include "store/backend_dir.h"
#include "test_support.h"

namespace store {
namespace {

using testing::errorOf;
using testing::TempDir;

// sqlite3_exec runs every statement in sql in turn, so one call can hold several statements
// separated by semicolons.
void runSql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(OpenTest, RefusesDatabasesItCannotTrustAndLeavesThemAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& file)> prepare;
    ErrorCode code;
  };
  // Each case prepares documents.db in its own folder and names the error open must raise. A
  // schema_version above 1 gives kNewerSchema even when an unknown table is present as well. The
  // other foreign or unreadable files give kCorrupt, including a meta table with other columns,
  // and the expected meta beside a docs table of another shape.
  const Case cases[] = {
      {"newer schema",
       [](const std::filesystem::path& f) {
         // The temporary store is destroyed at the end of this statement, so it is closed before
         // runSql changes the version.
         SqliteDocumentStore::open(f.parent_path())
             ->set(DocumentPath::parse("Users/u1"), Map{{"a", Value(1)}});
         runSql(f, "UPDATE meta SET value = 2 WHERE key = 'schema_version'");
       },
       ErrorCode::kNewerSchema},
      {"newer schema with a table of its own",
       [](const std::filesystem::path& f) {
         SqliteDocumentStore::open(f.parent_path());
         runSql(f,
                "UPDATE meta SET value = 2 WHERE key = 'schema_version';"
                "CREATE TABLE later(x)");
       },
       ErrorCode::kNewerSchema},
      {"garbage bytes",
       [](const std::filesystem::path& f) { std::ofstream(f) << std::string(8192, 'Z'); },
       ErrorCode::kCorrupt},
      {"another program's database",
       [](const std::filesystem::path& f) { runSql(f, "CREATE TABLE notes(x)"); },
       ErrorCode::kCorrupt},
      {"another program's database with a meta table",
       [](const std::filesystem::path& f) { runSql(f, "CREATE TABLE meta(name, size)"); },
       ErrorCode::kCorrupt},
      {"our meta beside another program's tables",
       [](const std::filesystem::path& f) {
         runSql(f,
                "CREATE TABLE meta(key, value); INSERT INTO meta VALUES ('schema_version', 1);"
                "CREATE TABLE docs(title)");
       },
       ErrorCode::kCorrupt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::filesystem::path file = dir.path() / "documents.db";
    c.prepare(file);
    // The size is taken after preparing and compared after the failed open.
    auto size = std::filesystem::file_size(file);
    EXPECT_EQ(errorOf([&] { SqliteDocumentStore::open(dir.path()); }), c.code) << c.name;
    EXPECT_EQ(std::filesystem::file_size(file), size) << c.name << ": the file was changed";
  }
}

TEST(OpenTest, DamagedIndexDefinitionsAreReportedAsDamage) {
  // After the store has made an index definition, each malformed spec overwrites every stored one.
  // Reopening still succeeds, but both a query that needs the index and a write that would
  // maintain it must fail with kCorrupt.
  for (const char* spec : {"garbage", "F1;", "F1;99:", "F0;O1;1:9:abc;", "F0;O0;trailing"}) {
    TempDir dir;
    Query q{.collection = CollectionPath::parse("Users"),
            .orderBy = OrderBy{FieldPath::parse("n"), Direction::kAscending}};
    {
      auto db = SqliteDocumentStore::open(dir.path());
      db->set(DocumentPath::parse("Users/u1"), Map{{"n", Value(1)}});
      db->count(q);  // makes the index
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "documents.db").c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE index_defs SET spec = ?1", -1, &st, nullptr);
    // SQLITE_STATIC is enough because spec points at a string literal that outlives the statement.
    sqlite3_bind_text(st, 1, spec, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(raw);
    auto db = SqliteDocumentStore::open(dir.path());
    EXPECT_EQ(errorOf([&] { db->count(q); }), ErrorCode::kCorrupt) << spec;
    EXPECT_EQ(errorOf([&] { db->set(DocumentPath::parse("Users/u2"), Map{}); }),
              ErrorCode::kCorrupt)
        << spec;
  }
}

// With the variable set, resolveBackendDir returns that path and creates it along with its missing
// parent. Without the variable, it returns a fixed subfolder of the given base and creates that as
// well.
TEST(OpenTest, BackendFolderComesFromTheEnvironmentAndIsCreated) {
  TempDir dir;
  std::filesystem::path wanted = dir.path() / "a" / "backend";
  setenv("ORVELLA_BACKEND_DIR", wanted.c_str(), 1);
  EXPECT_EQ(resolveBackendDir(), wanted);
  EXPECT_TRUE(std::filesystem::is_directory(wanted));
  unsetenv("ORVELLA_BACKEND_DIR");
  EXPECT_EQ(resolveBackendDir(dir.path() / "Local"), dir.path() / "Local" / "orvellachat-backend");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "Local" / "orvellachat-backend"));
}

}  // namespace
}  // namespace store
