#pragma once

// Thin RAII helpers over the SQLite C API; errors become StoreError.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "store/error.h"

namespace store::detail {

[[noreturn]] inline void throwSqlite(sqlite3* db, int rc, const std::string& what) {
  int primary = rc & 0xff;
  std::string msg = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
    throw StoreError(ErrorCode::kCorrupt,
                     "backend database is damaged or not a database (" + msg + ")");
  }
  throw StoreError(ErrorCode::kIo, msg);
}

// A prepared statement borrowed from a cache; resets itself when the borrow ends.
class Stmt {
 public:
  Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  Stmt(const Stmt&) = delete;
  ~Stmt() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

  Stmt& bind(int i, std::string_view text) {
    check(sqlite3_bind_text(s_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& bindBlob(int i, std::string_view blob) {
    // A zero-length blob must still bind as a blob, not as NULL.
    check(sqlite3_bind_blob(s_, i, blob.empty() ? "" : blob.data(), static_cast<int>(blob.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& bind(int i, int64_t v) {
    check(sqlite3_bind_int64(s_, i, v));
    return *this;
  }

  // True while a row is available.
  bool step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throwSqlite(db_, rc, "database statement failed");
  }
  void run() {
    while (step()) {
    }
  }

  int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
  std::string_view text(int col) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string_view(p, sqlite3_column_bytes(s_, col)) : std::string_view();
  }
  std::string_view blob(int col) const {
    auto p = static_cast<const char*>(sqlite3_column_blob(s_, col));
    return p ? std::string_view(p, sqlite3_column_bytes(s_, col)) : std::string_view();
  }
  bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) throwSqlite(db_, rc, "cannot bind a statement parameter");
  }
  sqlite3* db_;
  sqlite3_stmt* s_;
};

// One connection and its prepared statements. Not thread-safe: the owner serialises use.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  ~Connection() { close(); }

  void open(const std::string& file) {
    int rc =
        sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      close();
      throw StoreError(ErrorCode::kIo, "cannot open the backend database " + file + ": " + msg);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &Connection::onBusy, this);
  }

  void close() {
    for (auto& [sql, s] : cache_)
      sqlite3_finalize(s);
    cache_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  sqlite3* get() const { return db_; }

  // SQL text is always a literal of ours; values go in through bind().
  Stmt prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      sqlite3_stmt* s = nullptr;
      int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
      if (rc != SQLITE_OK) throwSqlite(db_, rc, "cannot prepare a database statement");
      it = cache_.emplace(sql, s).first;
    }
    return Stmt(db_, it->second);
  }

  void exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
      std::string msg = err ? err : "";
      sqlite3_free(err);
      throwSqlite(db_, rc, std::string("database command failed (") + msg + ")");
    }
  }

 private:
  // How long a lock held by another connection is waited for before "database is locked".
  static constexpr std::chrono::seconds kBusyTimeout{10};

  // Retries every 200 µs until the timeout: SQLite's own timeout backs off to 100 ms sleeps,
  // so a waiting writer kept missing the short gaps between other processes' writes and could
  // starve for seconds. `count` restarts at 0 for every new wait.
  static int onBusy(void* self, int count) {
    auto* c = static_cast<Connection*>(self);
    auto now = std::chrono::steady_clock::now();
    if (count == 0) c->busySince_ = now;
    if (now - c->busySince_ >= kBusyTimeout) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return 1;
  }

  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> cache_;
  std::chrono::steady_clock::time_point busySince_{};
};

}  // namespace store::detail
