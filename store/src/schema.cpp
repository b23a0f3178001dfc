#include "schema.h"

#include <map>
#include <vector>

#include "store/sqlite_document_store.h"

namespace store::detail {

std::string openDocumentsDb(Connection& db, const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    throw StoreError(ErrorCode::kIo,
                     "cannot create the backend folder " + dir.string() + ": " + ec.message());
  }
  std::string file = (dir / "documents.db").string();
  db.open(file);
  // Reading the schema first turns a damaged or foreign file into a clear error: every table
  // must be one of ours, with our columns. A newer schema may have more; it is recognised by
  // its meta table first.
  static const std::map<std::string, std::string, std::less<>> kColumns = {
      {"meta", "key,value"},
      {"docs", "coll,id,grp,data"},
      {"index_defs", "id,grp,spec"},
      {"index_rows", "def,coll,key,id"},
      {"changes", "seq,origin,coll,id"},
  };
  std::map<std::string, std::string> tables;  // name -> its columns
  {
    std::vector<std::string> names;
    {
      auto s = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
      while (s.step())
        names.emplace_back(s.text(0));
    }
    for (auto& name : names) {
      if (name.starts_with("sqlite_")) continue;  // SQLite's own (AUTOINCREMENT counters)
      auto c = db.prepare("SELECT group_concat(name) FROM pragma_table_info(?1)");
      c.bind(1, name);
      std::string columns = c.step() ? std::string(c.text(0)) : std::string();
      tables.emplace(std::move(name), std::move(columns));
    }
  }
  auto foreign = [&] {
    return StoreError(ErrorCode::kCorrupt,
                      file + " is a database of something else, not of the backend store");
  };
  if (!tables.empty()) {
    auto meta = tables.find("meta");
    if (meta == tables.end() || meta->second != kColumns.at("meta")) throw foreign();
    auto s = db.prepare("SELECT value FROM meta WHERE key = 'schema_version'");
    int64_t version = s.step() ? s.integer(0) : 0;
    if (version > kSchemaVersion) {
      throw StoreError(ErrorCode::kNewerSchema,
                       file + " was written by a newer version of the store (schema " +
                           std::to_string(version) + ", this build reads up to " +
                           std::to_string(kSchemaVersion) + ")");
    }
    if (version < 1) throw StoreError(ErrorCode::kCorrupt, file + " has no schema version");
    for (const auto& [name, columns] : tables) {
      auto want = kColumns.find(name);
      if (want == kColumns.end() || columns != want->second) throw foreign();
    }
  }
  db.exec("PRAGMA journal_mode = WAL");
  {
    auto s = db.prepare("PRAGMA journal_mode");
    if (!s.step() || s.text(0) != "wal") {
      throw StoreError(ErrorCode::kIo, "cannot switch " + file + " to write-ahead logging");
    }
  }
  // FULL: a write is on disk, not only in the OS cache, when it is acknowledged.
  db.exec("PRAGMA synchronous = FULL");
  // Discover queries and writes touch pages all over a 100,000-user database: keep them in
  // memory rather than re-reading them from the OS.
  db.exec("PRAGMA cache_size = -65536");
  db.exec("PRAGMA mmap_size = 268435456");
  db.exec("BEGIN IMMEDIATE");
  try {
    db.exec(
        "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS docs(coll TEXT NOT NULL, id TEXT NOT NULL,"
        "  grp TEXT NOT NULL, data BLOB NOT NULL, PRIMARY KEY(coll, id)) WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS docs_by_group ON docs(grp);"
        "CREATE TABLE IF NOT EXISTS index_defs(id INTEGER PRIMARY KEY, grp TEXT NOT NULL,"
        "  spec TEXT NOT NULL, UNIQUE(grp, spec));"
        "CREATE TABLE IF NOT EXISTS index_rows(def INTEGER NOT NULL, coll TEXT NOT NULL,"
        "  key BLOB NOT NULL, id TEXT NOT NULL, PRIMARY KEY(def, coll, key, id)) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS changes(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  origin INTEGER NOT NULL, coll TEXT NOT NULL, id TEXT NOT NULL);"
        "INSERT OR IGNORE INTO meta(key, value) VALUES ('schema_version', 1);"
        "INSERT OR IGNORE INTO meta(key, value) VALUES ('index_version', 0);");
    db.exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return file;
}

}  // namespace store::detail
