/*
 * Keeps documents in SQLite: the docs table holds them by collection and id, index_defs and
 * index_rows hold the composite indexes, and every write appends a row to the changes log. Writes
 * run through applyBatch in one IMMEDIATE transaction under dbMutex, then wake other processes and
 * queue a Task. A dispatcher thread drains the queue, re-evaluates the affected listeners and
 * calls them only when the result's fingerprint changes. Batches with server timestamps first
 * queue an overlay, so local listeners see the pending state. A follower thread reads the change
 * log on its own connection to turn other processes' commits into Tasks. open runs openDatabase,
 * declareIndexes and start in that order.
 */
#include "store/sqlite_document_store.h"

#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "codec.h"
#include "query_plan.h"
#include "sqlite_util.h"
#include "wake_signal.h"

namespace store {

using detail::Connection;
using detail::IndexSpec;
using detail::Plan;

namespace {

// Change-log rows kept for followers that fall behind; a follower further behind re-reads
// every listener instead.
constexpr int64_t kChangeLogKeep = 20000;

// Ordered by collection, then id, so it can key the sets and maps below.
struct DocKey {
  std::string coll;
  std::string id;
  auto operator<=>(const DocKey&) const = default;
};

// A local write before it commits: the document as the writer will see it, with server
// timestamps still unresolved.
struct PendingDoc {
  std::optional<Map> data;  // nullopt: being deleted
  std::vector<FieldPath> pendingFields;
};
using Overlay = std::map<DocKey, PendingDoc>;

// key stays empty for id-ordered scans and when keys were not requested. pending marks an overlay
// document whose server timestamps are still unresolved.
struct Row {
  std::string key;
  std::string id;
  Map data;
  bool pending = false;
};

// The value tags this process's change-log rows so its follower can skip them. The loop repeats
// until all 8 bytes are filled.
uint64_t randomOrigin() {
  uint64_t v = 0;
  while (getrandom(&v, sizeof v, 0) != sizeof v) {
  }
  return v;
}

// Looks inside maps only: a marker inside an array is refused later, in resolveValue.
bool hasServerTimestamp(const Value& v) {
  if (v.type() == Value::Type::kServerTimestamp) return true;
  if (v.type() == Value::Type::kMap) {
    for (const auto& [k, e] : v.asMap())
      if (hasServerTimestamp(e)) return true;
  }
  return false;
}

Map resolveMap(const Map& m, const std::optional<Timestamp>& now, std::vector<std::string>& at,
               std::vector<FieldPath>* pending);

// Resolves the markers nested in a written value. Server timestamps become `now`, or are
// recorded in `pending` (under `at`, the field path of v) when now is not given. Linear in
// the size of v: `at` grows and shrinks as the walk goes, and a FieldPath is only made for a
// marker or an error.
Value resolveValue(const Value& v, const std::optional<Timestamp>& now,
                   std::vector<std::string>& at, std::vector<FieldPath>* pending) {
  // The path text is built only on the error paths.
  auto dotted = [&] { return FieldPath(at).str(); };
  switch (v.type()) {
    case Value::Type::kServerTimestamp:
      if (now) return Value(*now);
      // Commits pass now and a null `pending`. Only showPending passes no time, and it collects
      // the fields so indexKey can sort them as the newest time.
      if (pending) pending->emplace_back(at);
      return Value();
    // An increment nested inside a written value has no current value to add to, so it becomes its
    // own amount.
    case Value::Type::kIncrement: {
      const auto& by = v.asIncrement().by;
      if (auto* i = std::get_if<int64_t>(&by)) return Value(*i);
      return Value(std::get<double>(by));
    }
    // A top-level field delete in an update is handled in applyWrite and never reaches here, so
    // reaching this case means it was nested.
    case Value::Type::kFieldDelete:
      throw StoreError(
          ErrorCode::kInvalidArgument,
          "field delete is only allowed as a top-level value of an update (\"" + dotted() + "\")");
    case Value::Type::kArray:
      for (const auto& e : v.asArray()) {
        if (e.isSentinel()) {
          throw StoreError(ErrorCode::kInvalidArgument,
                           "write markers cannot be placed inside an array (\"" + dotted() + "\")");
        }
      }
      // Array elements other than markers are kept unchanged.
      return v;
    case Value::Type::kMap:
      return Value(resolveMap(v.asMap(), now, at, pending));
    default:
      return v;
  }
}

Map resolveMap(const Map& m, const std::optional<Timestamp>& now, std::vector<std::string>& at,
               std::vector<FieldPath>* pending) {
  std::vector<Map::Entry> out;
  out.reserve(m.size());
  for (const auto& [k, e] : m) {
    // A temporary FieldPath is built and discarded just for its constructor's check, which throws
    // on an empty or invalid UTF-8 key.
    FieldPath({k});  // refuses an empty or malformed field name
    at.push_back(k);
    out.emplace_back(k, resolveValue(e, now, at, pending));
    at.pop_back();
  }
  return std::move(*Map::fromEntries(std::move(out)));  // the keys of a Map differ
}

// Copies the segments so the recursive walk can push and pop on its own stack.
Value resolveValue(const Value& v, const std::optional<Timestamp>& now, const FieldPath& at,
                   std::vector<FieldPath>* pending) {
  std::vector<std::string> segs = at.segments();
  return resolveValue(v, now, segs, pending);
}

// Adding two integers saturates. For example, INT64_MAX plus 1 gives INT64_MAX, and INT64_MIN plus
// -1 gives INT64_MIN.
Value applyIncrement(const Value* current, const IncrementMarker& inc) {
  const int64_t* byInt = std::get_if<int64_t>(&inc.by);
  if (current && current->type() == Value::Type::kInteger && byInt) {
    int64_t r;
    if (__builtin_add_overflow(current->asInteger(), *byInt, &r)) {
      r = *byInt > 0 ? INT64_MAX : INT64_MIN;  // saturate, as the cloud database does
    }
    return Value(r);
  }
  // Any other mix is computed as a double: 2 plus 0.5 gives 2.5, and 1.5 plus the integer 2 gives
  // 3.5.
  double by = byInt ? static_cast<double>(*byInt) : std::get<double>(inc.by);
  if (current && current->isNumber()) return Value(current->asNumber() + by);
  // A missing or non-numeric field starts from 0 and takes the increment's type.
  return byInt ? Value(*byInt) : Value(by);
}

// The document after one write. `old` is the stored document, if any.
std::optional<Map> applyWrite(const Write& w, const std::optional<Map>& old,
                              const std::optional<Timestamp>& now,
                              std::vector<FieldPath>* pending) {
  switch (w.kind) {
    case Write::Kind::kDelete:
      return std::nullopt;
    case Write::Kind::kSet: {
      std::vector<std::string> at;
      // A set replaces the whole document, and the old one is ignored.
      return resolveMap(w.data, now, at, pending);
    }
    case Write::Kind::kUpdate: {
      if (!old) {
        throw StoreError(ErrorCode::kNotFound,
                         "cannot update " + w.path.str() + ": the document does not exist");
      }
      if (w.updates.empty()) {
        throw StoreError(ErrorCode::kInvalidArgument, "an update needs at least one field");
      }
      // The updates apply in order to a copy, so a later entry sees the effect of earlier ones on
      // the same field.
      Map out = *old;
      for (const auto& [field, v] : w.updates) {
        switch (v.type()) {
          case Value::Type::kFieldDelete:
            detail::erase(out, field);
            break;
          case Value::Type::kIncrement:
            // The increment reads the value as this update has left it so far, not the stored
            // value.
            detail::assign(out, field, applyIncrement(detail::lookup(out, field), v.asIncrement()));
            break;
          default:
            detail::assign(out, field, resolveValue(v, now, field, pending));
        }
      }
      return out;
    }
  }
  return std::nullopt;
}

void checkSize(const DocumentPath& path, const std::string& encoded) {
  // The path text counts toward the limit together with the encoded data.
  size_t size = encoded.size() + path.str().size();
  if (size > kMaxDocumentBytes) {
    throw StoreError(ErrorCode::kInvalidArgument, "document " + path.str() + " is " +
                                                      std::to_string(size) +
                                                      " bytes; the limit is 1 MiB (1048576 bytes)");
  }
}

DocumentSnapshot makeSnapshot(DocumentPath path, Map data, bool pending) {
  DocumentSnapshot snap;
  snap.path = std::move(path);
  snap.exists = true;
  snap.data = std::move(data);
  snap.hasPendingWrites = pending;
  return snap;
}

// The fingerprint records the pending flag, then each row's id, a NUL, its encoding and its own
// pending mark. deliver skips a callback when the text equals the last one delivered.
std::string fingerprint(const std::vector<Row>& rows, bool pending) {
  std::string f(pending ? "P" : "C");
  for (const auto& r : rows) {
    f += r.id;
    f.push_back('\0');
    f += detail::encodeDocument(r.data);
    f += r.pending ? "\1" : "\2";
  }
  return f;
}

}  // namespace

// Shared by the listener map, the dispatcher and the registration's closure.
struct ListenerState {
  uint64_t id = 0;
  std::optional<DocumentPath> doc;
  std::optional<Query> query;
  std::string collection;  // the collection whose changes can affect this listener
  DocumentListener docCallbacks;
  QueryListener queryCallbacks;
  std::mutex callMutex;  // held while a callback runs, so cancel can wait for it
  // Set by cancellation or after the first error is reported. Once set, no further callback
  // starts.
  std::atomic<bool> cancelled{false};
  // Owned by the listener thread.
  bool delivered = false;
  // The last fingerprint delivered, compared to suppress identical snapshots.
  std::string last;
};

struct SqliteDocumentStore::Impl : std::enable_shared_from_this<SqliteDocumentStore::Impl> {
  std::filesystem::path dir;
  SqliteStoreOptions options;
  uint64_t origin = randomOrigin();

  std::mutex dbMutex;
  Connection db;  // guarded by dbMutex
  // -1 never equals a stored version, so the next refreshIndexes reloads the definitions.
  int64_t indexVersion = -1;
  std::map<std::string, std::vector<std::pair<int64_t, IndexSpec>>> indexes;  // by group
  // Counts writes until the next prune of the change log.
  int64_t writesSincePrune = 0;

  std::mutex listenersMutex;
  std::map<uint64_t, std::shared_ptr<ListenerState>> listeners;
  uint64_t nextListenerId = 1;

  struct Task {
    std::set<DocKey> changed;  // committed changes
    bool everything = false;   // re-read every listener
    std::optional<Overlay> overlay;
    // When nonzero, the task delivers a first snapshot to that one listener only.
    uint64_t initialListener = 0;
  };
  std::mutex queueMutex;
  std::condition_variable queueCv;
  std::deque<Task> queue;
  bool stopping = false;
  std::thread dispatcher;
  // Lets a cancel from inside a callback avoid waiting on its own callMutex.
  std::thread::id dispatcherId;

  Connection pollDb;  // follower thread only
  // The highest change-log seq the follower has read.
  int64_t lastSeq = 0;
  std::thread follower;
  std::unique_ptr<detail::WakeSignal> wake;  // shared with the folder's other processes

  ~Impl() { stop(); }

  // The stopping flag makes this run once. Both loops test it under queueMutex, and each is woken
  // (the condition variable and the wake signal) before being joined.
  void stop() {
    {
      std::lock_guard lock(queueMutex);
      if (stopping) return;
      stopping = true;
    }
    queueCv.notify_all();
    if (wake) wake->wakeAll();
    if (follower.joinable()) follower.join();
    if (dispatcher.joinable()) dispatcher.join();
  }

  // ---------- opening ----------

  void openDatabase() {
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
    // An empty database is new: its tables are created below with no checks.
    if (!tables.empty()) {
      auto meta = tables.find("meta");
      // meta is checked first, and the version before the other tables, so a newer store's extra
      // tables give kNewerSchema rather than kCorrupt.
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
    // The immediate write lock serialises two processes opening a new folder at once. IF NOT
    // EXISTS and INSERT OR IGNORE make a second run change nothing.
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
      // Called directly so a failure of the rollback itself cannot replace the original error.
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    {
      // The follower starts from here, so only commits made after opening are reported to
      // listeners.
      auto s = db.prepare("SELECT coalesce(max(seq), 0) FROM changes");
      s.step();
      lastSeq = s.integer(0);
    }
    // pollDb is the follower's own connection, so following never takes dbMutex.
    pollDb.open(file);
    wake = std::make_unique<detail::WakeSignal>(dir / "documents.wake");
  }

  void start() {
    dispatcher = std::thread([this] { dispatchLoop(); });
    dispatcherId = dispatcher.get_id();
    // The dispatcher's id is recorded before the follower starts, so it is set before any listener
    // can be registered.
    follower = std::thread([this] { followLoop(); });
  }

  // ---------- indexes (dbMutex held) ----------

  void refreshIndexes() {
    // Every index creation increments index_version, so this one read detects definitions added by
    // any process.
    auto s = db.prepare("SELECT value FROM meta WHERE key = 'index_version'");
    int64_t v = s.step() ? s.integer(0) : 0;
    if (v == indexVersion) return;
    indexes.clear();
    auto d = db.prepare("SELECT id, grp, spec FROM index_defs");
    while (d.step()) {
      IndexSpec spec;
      try {
        spec = parseSpec(std::string(d.text(1)), d.text(2));
      } catch (const std::exception&) {
        spec = {};  // reported below
      }
      // Only a definition this store wrote reads back to the same text.
      if (spec.group.empty() || spec.serialise() != d.text(2)) {
        throw StoreError(ErrorCode::kCorrupt, "backend database is damaged: index definition " +
                                                  std::to_string(d.integer(0)) + " cannot be read");
      }
      indexes[spec.group].emplace_back(d.integer(0), std::move(spec));
    }
    indexVersion = v;
  }

  // The inverse of IndexSpec::serialise. "F1;1:1:a;O0;" reads the count 1, the path {"a"} and then
  // an order flag of 0, giving filters {a} and no order.
  static IndexSpec parseSpec(std::string group, std::string_view text) {
    IndexSpec spec;
    spec.group = std::move(group);
    size_t pos = 0;
    auto number = [&](char end) {
      size_t e = text.find(end, pos);
      if (e == std::string_view::npos)
        throw StoreError(ErrorCode::kCorrupt, "bad index definition");
      // stoul throws on text that is not a number, and refreshIndexes reports that as a damaged
      // definition.
      size_t n = std::stoul(std::string(text.substr(pos, e - pos)));
      pos = e + 1;
      return n;
    };
    auto readPath = [&] {
      // "<n>:<len>:<seg>:<len>:<seg>...;"
      size_t e = text.find_first_of(":;", pos);
      size_t n = std::stoul(std::string(text.substr(pos, e - pos)));
      pos = e;
      std::vector<std::string> segs;
      for (size_t i = 0; i < n; ++i) {
        ++pos;  // ':'
        size_t len = number(':');
        segs.emplace_back(text.substr(pos, len));
        pos += len;
      }
      ++pos;  // ';'
      return FieldPath(std::move(segs));
    };
    ++pos;  // 'F'
    size_t filters = number(';');
    for (size_t i = 0; i < filters; ++i)
      spec.filters.push_back(readPath());
    ++pos;  // 'O'
    bool ordered = number(';') == 1;
    if (ordered) spec.order = readPath();
    return spec;
  }

  // The id of the index of this spec, or -1 when the known definitions have none.
  int64_t findIndex(const IndexSpec& spec) const {
    auto it = indexes.find(spec.group);
    if (it != indexes.end())
      for (const auto& [id, s] : it->second)
        if (s == spec) return id;
    return -1;
  }

  // The id of the index serving this spec, creating and filling it on first use.
  int64_t ensureIndex(const IndexSpec& spec) {
    // Tries the cache first, then reloads it if another process has added indexes, and creates the
    // index only when both miss.
    int64_t id = findIndex(spec);
    if (id >= 0) return id;
    refreshIndexes();
    id = findIndex(spec);
    if (id >= 0) return id;
    createIndexes({spec});
    return findIndex(spec);
  }

  // Creates the indexes of these specs that do not exist yet, each filled from the documents
  // of its group, in one transaction.
  void createIndexes(const std::vector<IndexSpec>& specs) {
    db.exec("BEGIN IMMEDIATE");
    try {
      // Inside the write lock no other process can add a definition, so this reload is current and
      // a spec is never inserted twice.
      indexVersion = -1;
      refreshIndexes();  // another process may have made some meanwhile
      bool made = false;
      for (const IndexSpec& spec : specs) {
        if (findIndex(spec) >= 0) continue;
        {
          auto ins = db.prepare("INSERT INTO index_defs(grp, spec) VALUES (?1, ?2)");
          ins.bind(1, spec.group).bind(2, spec.serialise()).run();
        }
        const int64_t id = sqlite3_last_insert_rowid(db.get());
        // Cached at once, so a later spec in the same call that equals this one is skipped.
        indexes[spec.group].emplace_back(id, spec);
        made = true;
        auto scan = db.prepare("SELECT coll, id, data FROM docs WHERE grp = ?1");
        scan.bind(1, spec.group);
        while (scan.step()) {
          Map data = detail::decodeDocument(scan.blob(2));
          // A document lacking any of the fields gets no row.
          if (auto key = detail::indexKey(spec, data)) {
            auto ins =
                db.prepare("INSERT INTO index_rows(def, coll, key, id) VALUES (?1,?2,?3,?4)");
            ins.bind(1, id).bind(2, scan.text(0)).bindBlob(3, *key).bind(4, scan.text(1)).run();
          }
        }
      }
      // Other processes see the new version and reload, and so does this one through the reload
      // below.
      if (made) db.exec("UPDATE meta SET value = value + 1 WHERE key = 'index_version'");
      db.exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      // The cache may hold ids from the transaction that was rolled back, so it is marked stale.
      indexVersion = -1;
      throw;
    }
    indexVersion = -1;
    refreshIndexes();
  }

  // Makes the declared indexes that are missing; a folder that has them all costs one read.
  void declareIndexes(const std::vector<IndexDeclaration>& declarations) {
    // declaredSpec runs before the lock, so a malformed declaration throws without touching the
    // database.
    if (declarations.empty()) return;
    std::vector<IndexSpec> specs;
    for (const auto& d : declarations)
      specs.push_back(detail::declaredSpec(d));
    std::lock_guard lock(dbMutex);
    refreshIndexes();
    std::erase_if(specs, [&](const IndexSpec& s) { return findIndex(s) >= 0; });
    if (!specs.empty()) createIndexes(specs);
  }

  // ---------- reads (dbMutex held) ----------

  std::optional<Map> readDoc(const std::string& coll, const std::string& id) {
    auto s = db.prepare("SELECT data FROM docs WHERE coll = ?1 AND id = ?2");
    s.bind(1, coll).bind(2, id);
    if (!s.step()) return std::nullopt;
    return detail::decodeDocument(s.blob(0));
  }

  // Rows of the plan from the database, at most `limit` (-1: all); their index keys only when
  // `withKeys` (to merge pending documents in).
  std::vector<Row> runPlan(const Plan& plan, int64_t limit, bool withKeys = false) {
    std::vector<Row> rows;
    if (plan.noMatch) return rows;
    // The reservation is capped, so a large limit does not allocate up front.
    if (limit > 0) rows.reserve(static_cast<size_t>(std::min<int64_t>(limit, 1000)));
    if (!plan.useIndex) {
      // SQLite reads a LIMIT of -1 as no limit. With no cursor, boundId is empty, and every stored
      // id is non-empty, so every id is greater than it.
      auto s =
          db.prepare("SELECT id, data FROM docs WHERE coll = ?1 AND id > ?2 ORDER BY id LIMIT ?3");
      s.bind(1, plan.collection).bind(2, plan.boundId).bind(3, limit);
      while (s.step())
        rows.push_back({"", std::string(s.text(0)), detail::decodeDocument(s.blob(1))});
      return rows;
    }
    int64_t def = ensureIndex(plan.spec);
    // The exclusive upper edge of the prefix range in ascending order, and the starting bound in
    // descending order.
    std::string upper = plan.prefix + '\xff';
    auto collect = [&](detail::Stmt& s) {
      s.bind(1, def).bind(2, plan.collection).bindBlob(3, plan.boundKey).bind(4, plan.boundId);
      s.bindBlob(5, plan.descending ? plan.prefix : upper).bind(6, limit);
      while (s.step()) {
        rows.push_back({withKeys ? std::string(s.blob(0)) : std::string(), std::string(s.text(1)),
                        detail::decodeDocument(s.blob(2))});
      }
    };
    if (plan.descending) {
      auto s = db.prepare(
          "SELECT i.key, i.id, d.data FROM index_rows AS i JOIN docs AS d"
          " ON d.coll = i.coll AND d.id = i.id"
          " WHERE i.def = ?1 AND i.coll = ?2 AND (i.key, i.id) < (?3, ?4) AND i.key >= ?5"
          " ORDER BY i.key DESC, i.id DESC LIMIT ?6");
      collect(s);
    } else {
      auto s = db.prepare(
          "SELECT i.key, i.id, d.data FROM index_rows AS i JOIN docs AS d"
          " ON d.coll = i.coll AND d.id = i.id"
          " WHERE i.def = ?1 AND i.coll = ?2 AND (i.key, i.id) > (?3, ?4) AND i.key < ?5"
          " ORDER BY i.key, i.id LIMIT ?6");
      collect(s);
    }
    return rows;
  }

  int64_t countPlan(const Plan& plan) {
    if (plan.noMatch) return 0;
    if (!plan.useIndex) {
      auto s = db.prepare(
          "SELECT count(*) FROM (SELECT 1 FROM docs WHERE coll = ?1 AND id > ?2 LIMIT ?3)");
      s.bind(1, plan.collection).bind(2, plan.boundId).bind(3, plan.limit);
      s.step();
      return s.integer(0);
    }
    int64_t def = ensureIndex(plan.spec);
    std::string upper = plan.prefix + '\xff';
    // Applies with no cursor, or with one clamped to the range edge, which also clears boundId.
    if (plan.limit < 0 && plan.boundId.empty()) {
      // The common count of a whole result: a plain range count, without the cursor test.
      auto s = db.prepare(
          "SELECT count(*) FROM index_rows WHERE def = ?1 AND coll = ?2 AND key >= ?3"
          " AND key < ?4");
      s.bind(1, def).bind(2, plan.collection).bindBlob(3, plan.prefix).bindBlob(4, upper);
      s.step();
      return s.integer(0);
    }
    auto s = plan.descending
                 ? db.prepare(
                       "SELECT count(*) FROM (SELECT 1 FROM index_rows WHERE def = ?1 AND coll = ?2"
                       " AND (key, id) < (?3, ?4) AND key >= ?5 LIMIT ?6)")
                 : db.prepare(
                       "SELECT count(*) FROM (SELECT 1 FROM index_rows WHERE def = ?1 AND coll = ?2"
                       " AND (key, id) > (?3, ?4) AND key < ?5 LIMIT ?6)");
    s.bind(1, def).bind(2, plan.collection).bindBlob(3, plan.boundKey).bind(4, plan.boundId);
    s.bindBlob(5, plan.descending ? plan.prefix : upper).bind(6, plan.limit);
    s.step();
    return s.integer(0);
  }

  // The query result with pending local documents laid over the stored ones.
  std::vector<Row> evaluate(const Plan& plan, const Overlay* overlay) {
    std::vector<PendingDoc const*> mine;
    size_t extra = 0;
    if (overlay) {
      for (const auto& [k, p] : *overlay)
        if (k.coll == plan.collection) ++extra;
    }
    // Pending documents can replace up to `extra` stored rows, so that many more are fetched. With
    // a limit of 10 and 2 pending documents in the collection, 12 rows are read, merged, sorted
    // and cut back to 10.
    int64_t limit = plan.limit < 0 ? -1 : plan.limit + static_cast<int64_t>(extra);
    std::vector<Row> rows = runPlan(plan, limit, extra > 0);
    if (extra == 0) {
      if (plan.limit >= 0 && rows.size() > static_cast<size_t>(plan.limit)) rows.resize(plan.limit);
      return rows;
    }
    // Every stored copy of an overlaid document is dropped. A pending delete (data nullopt) is
    // then not added back.
    std::erase_if(rows, [&](const Row& r) { return overlay->count({plan.collection, r.id}) > 0; });
    for (const auto& [k, p] : *overlay) {
      if (k.coll != plan.collection || !p.data) continue;
      std::string key;
      // Without an index the key stays empty for every row, so the sort and inRange fall to the
      // id.
      if (plan.useIndex) {
        auto ik = detail::indexKey(plan.spec, *p.data, p.pendingFields);
        if (!ik) continue;
        key = *ik;
      }
      if (!detail::inRange(plan, key, k.id)) continue;
      rows.push_back({key, k.id, *p.data, !p.pendingFields.empty()});
    }
    // Sorts in the same order as the SQL so the merged rows read as one result.
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
      int c = a.key.compare(b.key);
      if (c == 0) c = a.id.compare(b.id);
      return plan.descending ? c > 0 : c < 0;
    });
    if (plan.limit >= 0 && rows.size() > static_cast<size_t>(plan.limit)) rows.resize(plan.limit);
    return rows;
  }

  // ---------- writes ----------

  // A transaction's reads must still hold when its writes go in: a commit of anyone else in
  // between aborts it. Equal bytes or equal values both count as unchanged.
  void checkReads(const std::vector<DocumentSnapshot>& reads) {
    for (const auto& r : reads) {
      auto s = db.prepare("SELECT data FROM docs WHERE coll = ?1 AND id = ?2");
      s.bind(1, r.path.parent().str()).bind(2, r.path.id());
      const bool exists = s.step();
      bool same = exists == r.exists;
      if (same && exists) {
        const std::string_view stored = s.blob(0);
        // Comparing bytes is cheap. Comparing decoded values also accepts an equal document whose
        // encoding differs.
        same = stored == detail::encodeDocument(r.data) || detail::decodeDocument(stored) == r.data;
      }
      if (!same) {
        throw StoreError(ErrorCode::kAborted,
                         r.path.str() + " has changed since the transaction read it");
      }
    }
  }

  void applyBatch(const std::vector<Write>& writes,
                  const std::vector<DocumentSnapshot>* reads = nullptr) {
    // A field delete inside a set is refused before anything is shown or written.
    for (const auto& w : writes) {
      if (w.kind == Write::Kind::kSet) {
        for (const auto& [k, v] : w.data) {
          if (v.type() == Value::Type::kFieldDelete) {
            throw StoreError(ErrorCode::kInvalidArgument,
                             "field delete cannot be used in a set (\"" + k + "\")");
          }
        }
      }
    }
    bool pendingPhase = false;
    for (const auto& w : writes) {
      for (const auto& [k, v] : w.data)
        pendingPhase |= hasServerTimestamp(v);
      for (const auto& [f, v] : w.updates)
        pendingPhase |= hasServerTimestamp(v);
    }
    // A transaction's writes may still be refused: they show only once committed.
    if (pendingPhase && reads == nullptr && hasListeners()) showPending(writes);

    std::set<DocKey> changed;
    {
      std::lock_guard lock(dbMutex);
      db.exec("BEGIN IMMEDIATE");
      try {
        // Reloading here means storeDoc updates every index of the group, including ones another
        // process just created.
        refreshIndexes();
        if (reads != nullptr) checkReads(*reads);
        // One time for the whole batch, so every server timestamp it writes is equal.
        Timestamp now = Timestamp::now();
        // A later write in the batch to the same document starts from what the earlier one left.
        std::map<DocKey, std::optional<Map>> current;  // documents as this batch left them
        for (const auto& w : writes) {
          DocKey key{w.path.parent().str(), w.path.id()};
          auto it = current.find(key);
          const std::string group = detail::indexGroup(w.path.parent());
          if (it == current.end()) {
            // A set or delete needs the old document only to update the indexes of its group.
            const bool needOld = w.kind == Write::Kind::kUpdate || indexes.count(group) > 0;
            std::optional<Map> old;
            if (needOld) old = readDoc(key.coll, key.id);
            it = current.emplace(key, std::move(old)).first;
          }
          const std::optional<Map>& before = it->second;
          // The time is given, so no field stays pending and none are collected.
          std::optional<Map> after = applyWrite(w, before, now, nullptr);
          std::string encoded;
          if (after) {
            encoded = detail::encodeDocument(*after);
            checkSize(w.path, encoded);
          }
          storeDoc(key, group, before, after, encoded);
          it->second = std::move(after);
          changed.insert(key);
        }
        writesSincePrune += static_cast<int64_t>(writes.size());
        // The log is pruned every 1000 writes to its newest kChangeLogKeep seqs. With a maximum
        // seq of 50000, rows up to 30000 are deleted.
        if (writesSincePrune >= 1000) {
          writesSincePrune = 0;
          auto s =
              db.prepare("DELETE FROM changes WHERE seq <= (SELECT max(seq) FROM changes) - ?1");
          s.bind(1, kChangeLogKeep).run();
        }
        db.exec("COMMIT");
      } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
    wake->notify();  // after the commit: whoever wakes finds it in the change log
    if (hasListeners()) {
      Task t;
      t.changed = std::move(changed);
      // The dispatcher takes the task after the commit, so what it reads already includes this
      // batch.
      enqueue(std::move(t));
    }
  }

  void storeDoc(const DocKey& key, const std::string& group, const std::optional<Map>& before,
                const std::optional<Map>& after, const std::string& encoded) {
    if (after) {
      auto s = db.prepare("INSERT OR REPLACE INTO docs(coll, id, grp, data) VALUES (?1,?2,?3,?4)");
      s.bind(1, key.coll).bind(2, key.id).bind(3, group).bindBlob(4, encoded).run();
    } else {
      auto s = db.prepare("DELETE FROM docs WHERE coll = ?1 AND id = ?2");
      s.bind(1, key.coll).bind(2, key.id).run();
    }
    auto it = indexes.find(group);
    if (it != indexes.end()) {
      for (const auto& [def, spec] : it->second) {
        std::optional<std::string> oldKey, newKey;
        if (before) oldKey = detail::indexKey(spec, *before);
        if (after) newKey = detail::indexKey(spec, *after);
        // An unchanged key, or a document absent from this index both before and after, needs no
        // row change.
        if (oldKey == newKey) continue;
        if (oldKey) {
          auto s = db.prepare(
              "DELETE FROM index_rows WHERE def = ?1 AND coll = ?2 AND key = ?3 AND id = ?4");
          s.bind(1, def).bind(2, key.coll).bindBlob(3, *oldKey).bind(4, key.id).run();
        }
        if (newKey) {
          auto s = db.prepare(
              "INSERT OR REPLACE INTO index_rows(def, coll, key, id) VALUES (?1,?2,?3,?4)");
          s.bind(1, def).bind(2, key.coll).bindBlob(3, *newKey).bind(4, key.id).run();
        }
      }
    }
    // Each write adds its own log row, so a document written twice in a batch is logged twice.
    auto s = db.prepare("INSERT INTO changes(origin, coll, id) VALUES (?1, ?2, ?3)");
    s.bind(1, static_cast<int64_t>(origin)).bind(2, key.coll).bind(3, key.id).run();
  }

  // Shows the batch to local listeners as it will look, server timestamps still pending.
  void showPending(const std::vector<Write>& writes) {
    Overlay overlay;
    try {
      std::lock_guard lock(dbMutex);
      for (const auto& w : writes) {
        DocKey key{w.path.parent().str(), w.path.id()};
        auto it = overlay.find(key);
        // A document written earlier in the batch starts from its overlay state, as the commit
        // does with `current`.
        std::optional<Map> before =
            it != overlay.end() ? it->second.data : readDoc(key.coll, key.id);
        PendingDoc p;
        p.data = applyWrite(w, before, std::nullopt, &p.pendingFields);
        // Fields still pending from earlier writes to the document stay pending.
        if (it != overlay.end()) {
          for (auto& f : it->second.pendingFields)
            p.pendingFields.push_back(f);
        }
        // An oversized result is refused here too, so the commit's own failure is not previewed.
        if (p.data) checkSize(w.path, detail::encodeDocument(*p.data));
        overlay[key] = std::move(p);
      }
    } catch (const StoreError&) {
      return;  // the write itself will fail and report it; nothing to show
    }
    Task t;
    t.overlay = std::move(overlay);
    enqueue(std::move(t));
  }

  // ---------- listeners ----------

  bool hasListeners() {
    std::lock_guard lock(listenersMutex);
    return !listeners.empty();
  }

  void enqueue(Task t) {
    {
      std::lock_guard lock(queueMutex);
      queue.push_back(std::move(t));
    }
    queueCv.notify_one();
  }

  void dispatchLoop() {
    while (true) {
      Task task;
      {
        std::unique_lock lock(queueMutex);
        // stopping is checked first, so tasks still queued at shutdown are dropped.
        queueCv.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) return;
        task = std::move(queue.front());
        queue.pop_front();
        // Consecutive committed changes are read once.
        while (!task.overlay && !task.initialListener && !queue.empty() && !queue.front().overlay &&
               !queue.front().initialListener) {
          task.changed.merge(queue.front().changed);
          task.everything |= queue.front().everything;
          queue.pop_front();
        }
      }
      std::vector<std::shared_ptr<ListenerState>> targets;
      {
        // The targets are copied under the lock and delivered outside it, so a callback may add or
        // cancel listeners.
        std::lock_guard lock(listenersMutex);
        for (const auto& [id, l] : listeners) {
          if (task.initialListener) {
            if (id == task.initialListener) targets.push_back(l);
            continue;
          }
          if (task.everything || affects(*l, task)) targets.push_back(l);
        }
      }
      for (const auto& l : targets)
        deliver(*l, task.overlay ? &*task.overlay : nullptr);
    }
  }

  static bool affects(const ListenerState& l, const Task& task) {
    auto touches = [&](const DocKey& k) {
      // A document listener reacts only to its own document, and a query listener to any document
      // of its collection.
      if (l.doc) return k.coll == l.collection && k.id == l.doc->id();
      return k.coll == l.collection;
    };
    for (const auto& k : task.changed)
      if (touches(k)) return true;
    if (task.overlay)
      for (const auto& [k, p] : *task.overlay)
        if (touches(k)) return true;
    return false;
  }

  void deliver(ListenerState& l, const Overlay* overlay) {
    if (l.cancelled) return;
    std::optional<DocumentSnapshot> docSnap;
    std::optional<QuerySnapshot> querySnap;
    std::string print;
    try {
      if (l.doc) {
        DocumentSnapshot snap;
        snap.path = *l.doc;
        const PendingDoc* p = nullptr;
        if (overlay) {
          auto it = overlay->find({l.collection, l.doc->id()});
          if (it != overlay->end()) p = &it->second;
        }
        std::optional<Map> data;
        if (p) {
          // An overlay entry for a pending delete has no data, so the snapshot reports exists as
          // false.
          data = p->data;
          snap.hasPendingWrites = !p->pendingFields.empty();
        } else {
          std::lock_guard lock(dbMutex);
          data = readDoc(l.collection, l.doc->id());
        }
        snap.exists = data.has_value();
        if (data) snap.data = std::move(*data);
        print = (snap.exists ? "E" : "N") + std::string(snap.hasPendingWrites ? "P" : "C") +
                detail::encodeDocument(snap.data);
        docSnap = std::move(snap);
      } else {
        // The plan is rebuilt on each delivery. Its errors, like read errors, go to the error
        // callback below.
        Plan plan = detail::makePlan(*l.query);
        std::vector<Row> rows;
        {
          std::lock_guard lock(dbMutex);
          rows = evaluate(plan, overlay);
        }
        QuerySnapshot snap;
        for (auto& r : rows) {
          snap.hasPendingWrites |= r.pending;
        }
        print = fingerprint(rows, snap.hasPendingWrites);
        CollectionPath coll = l.query->collection;
        for (auto& r : rows) {
          snap.docs.push_back(makeSnapshot(coll.doc(r.id), std::move(r.data), r.pending));
        }
        querySnap = std::move(snap);
      }
    } catch (const StoreError& e) {
      std::lock_guard call(l.callMutex);
      // Cancelling in the same step means the error is reported once and the listener gets nothing
      // more.
      if (l.cancelled.exchange(true)) return;
      auto& onError = l.doc ? l.docCallbacks.onError : l.queryCallbacks.onError;
      try {
        if (onError) onError(e);
      } catch (...) {
        std::fprintf(stderr, "store: a listener error callback threw\n");
      }
      return;
    }
    // The fingerprint is recorded before the callback runs, so a snapshot whose callback threw is
    // not sent again unless the result changes.
    if (l.delivered && print == l.last) return;
    l.delivered = true;
    l.last = std::move(print);
    // callMutex is held for the whole callback, so a cancel waits for it to finish.
    std::lock_guard call(l.callMutex);
    if (l.cancelled) return;
    // A throwing callback must not take the listener thread, and every other listener, down.
    try {
      if (docSnap && l.docCallbacks.onSnapshot) l.docCallbacks.onSnapshot(*docSnap);
      if (querySnap && l.queryCallbacks.onSnapshot) l.queryCallbacks.onSnapshot(*querySnap);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "store: a listener callback threw: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "store: a listener callback threw\n");
    }
  }

  ListenerRegistration addListener(std::shared_ptr<ListenerState> l) {
    uint64_t id;
    {
      std::lock_guard lock(listenersMutex);
      id = nextListenerId++;
      l->id = id;
      listeners[id] = l;
    }
    // The first snapshot is delivered on the dispatcher thread, like every later one.
    Task t;
    t.initialListener = id;
    enqueue(std::move(t));
    std::weak_ptr<ListenerState> weak = l;
    std::weak_ptr<Impl> store = weak_from_this();
    // The closure holds weak references only, so it keeps neither the store nor the listener
    // alive.
    return ListenerRegistration([store, weak, id] {
      auto self = store.lock();
      if (!self) return;  // the store is gone, and its listeners with it
      {
        std::lock_guard lock(self->listenersMutex);
        self->listeners.erase(id);
      }
      if (auto l = weak.lock()) {
        l->cancelled = true;
        // Wait for a running callback, unless it is the caller itself.
        if (std::this_thread::get_id() != self->dispatcherId) std::lock_guard wait(l->callMutex);
      }
    });
  }

  // ---------- other processes ----------

  // Follows the change log: woken by other processes' commits, and by the poll interval for
  // writers that send no wake-up.
  void followLoop() {
    uint64_t dataVersion = 0;
    // Begins from the current signal value, so only signals raised after start end a wait early.
    uint32_t signalled = wake->current();
    while (true) {
      wake->wait(signalled, options.pollInterval);
      // Read before looking, so a commit signalled while we look ends the next wait at once.
      signalled = wake->current();
      {
        std::lock_guard lock(queueMutex);
        if (stopping) return;
      }
      try {
        // data_version changes only when another connection committed: a cheap check.
        auto v = pollDb.prepare("PRAGMA data_version");
        v.step();
        uint64_t now = static_cast<uint64_t>(v.integer(0));
        // data_version changes when any other connection commits, including this process's own db.
        // Those rows are skipped by their origin below.
        if (now == dataVersion) continue;
        dataVersion = now;
        Task task;
        int64_t first = -1;
        // With lastSeq at 100 and the first row read at 150, rows 101 to 149 were pruned, so every
        // listener is re-read.
        int64_t before = lastSeq;
        {
          auto s = pollDb.prepare(
              "SELECT seq, origin, coll, id FROM changes WHERE seq > ?1 ORDER BY seq");
          s.bind(1, lastSeq);
          while (s.step()) {
            int64_t seq = s.integer(0);
            if (first < 0) first = seq;
            lastSeq = seq;
            // Rows from this process were already queued by applyBatch. lastSeq still advances
            // past them.
            if (static_cast<uint64_t>(s.integer(1)) == origin) continue;
            task.changed.insert({std::string(s.text(2)), std::string(s.text(3))});
          }
        }
        // The rows just after the last one read were pruned: we cannot know what changed.
        if (first > before + 1) task.everything = true;
        if ((!task.changed.empty() || task.everything) && hasListeners()) enqueue(std::move(task));
      } catch (const StoreError&) {
        // A busy or briefly unreadable database is retried on the next tick.
      }
    }
  }
};

SqliteDocumentStore::SqliteDocumentStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqliteDocumentStore::~SqliteDocumentStore() {
  // Stops the threads before impl_ and its connections are destroyed.
  impl_->stop();
}

std::unique_ptr<SqliteDocumentStore> SqliteDocumentStore::open(
    const std::filesystem::path& backendDir, SqliteStoreOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->dir = backendDir;
  impl->options = options;
  // If opening throws, the threads have not started yet, so destroying impl has nothing to join.
  impl->openDatabase();
  // Indexes are declared before the threads start, so no listener or follower runs during their
  // creation.
  impl->declareIndexes(impl->options.indexes);
  impl->start();
  return std::unique_ptr<SqliteDocumentStore>(new SqliteDocumentStore(std::move(impl)));
}

// Reads only the committed document. Pending overlays reach listeners, not get.
DocumentSnapshot SqliteDocumentStore::get(const DocumentPath& path) {
  DocumentSnapshot snap;
  snap.path = path;
  std::lock_guard lock(impl_->dbMutex);
  if (auto data = impl_->readDoc(path.parent().str(), path.id())) {
    snap.exists = true;
    snap.data = std::move(*data);
  }
  return snap;
}

// The result holds only committed documents, so no snapshot is marked pending.
QuerySnapshot SqliteDocumentStore::query(const Query& q) {
  Plan plan = detail::makePlan(q);
  std::vector<Row> rows;
  {
    std::lock_guard lock(impl_->dbMutex);
    rows = impl_->runPlan(plan, plan.limit);
  }
  QuerySnapshot snap;
  snap.docs.reserve(rows.size());
  for (auto& r : rows) {
    snap.docs.push_back(makeSnapshot(q.collection.doc(r.id), std::move(r.data), false));
  }
  return snap;
}

int64_t SqliteDocumentStore::count(const Query& q) {
  Plan plan = detail::makePlan(q);
  std::lock_guard lock(impl_->dbMutex);
  return impl_->countPlan(plan);
}

void SqliteDocumentStore::set(const DocumentPath& path, const Map& data) {
  Write w;
  w.kind = Write::Kind::kSet;
  w.path = path;
  w.data = data;
  std::vector<Write> writes;
  writes.push_back(std::move(w));
  impl_->applyBatch(writes);
}

void SqliteDocumentStore::update(const DocumentPath& path, const FieldUpdates& updates) {
  Write w;
  w.kind = Write::Kind::kUpdate;
  w.path = path;
  w.updates = updates;
  std::vector<Write> writes;
  writes.push_back(std::move(w));
  impl_->applyBatch(writes);
}

void SqliteDocumentStore::deleteDocument(const DocumentPath& path) {
  Write w;
  w.kind = Write::Kind::kDelete;
  w.path = path;
  std::vector<Write> writes;
  writes.push_back(std::move(w));
  impl_->applyBatch(writes);
}

DocumentPath SqliteDocumentStore::add(const CollectionPath& collection, const Map& data) {
  // The random id is written with set, so an existing document with the same id would be replaced.
  DocumentPath path = collection.doc(generateDocumentId());
  set(path, data);
  return path;
}

void SqliteDocumentStore::commit(const std::vector<Write>& writes) {
  // An empty batch writes nothing and notifies no one.
  if (!writes.empty()) impl_->applyBatch(writes);
}

void SqliteDocumentStore::commit(const std::vector<Write>& writes,
                                 const std::vector<DocumentSnapshot>& reads) {
  // Nothing written, nothing to protect: the reads need no check.
  if (!writes.empty()) impl_->applyBatch(writes, &reads);
}

ListenerRegistration SqliteDocumentStore::listen(const DocumentPath& path,
                                                 DocumentListener listener) {
  auto l = std::make_shared<ListenerState>();
  l->doc = path;
  // Changes are matched by collection and id, so the collection is kept as text.
  l->collection = path.parent().str();
  l->docCallbacks = std::move(listener);
  return impl_->addListener(std::move(l));
}

ListenerRegistration SqliteDocumentStore::listen(const Query& query, QueryListener listener) {
  auto l = std::make_shared<ListenerState>();
  l->query = query;
  // Any change in the queried collection re-evaluates the query.
  l->collection = query.collection.str();
  l->queryCallbacks = std::move(listener);
  return impl_->addListener(std::move(l));
}

}  // namespace store
