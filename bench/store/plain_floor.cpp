/*
 * Builds a plain SQLite table of the users as a floor to compare the document store against, with
 * one column per leaf field, and answers the discover query and point reads from it. The
 * constructor flattens every user, numbers each field's insert parameter in first-seen order,
 * creates the table and a covering index, and loads all rows in one transaction. It then prepares
 * `page_` and `point_` once. `discoverPage` and `pointRead` bind, step and reset those shared
 * statements, turning each row into `PlainValue`s through `readRow`, and `discoverPlan` reports
 * which plan SQLite chose for the page query.
 */
#include "plain_floor.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace bench_store {
namespace {

using store::Value;

// The leaf fields of a document with their values, nested maps flattened to dotted names;
// a timestamp is two integer columns and a geo point two real ones.
void flatten(const store::Map& m, const std::string& prefix,
             std::vector<std::pair<std::string, PlainValue>>& out) {
  // Recurses into nested maps with the dotted prefix, so a field `geohash` inside `user_geo_point`
  // becomes the column `user_geo_point.geohash`, the name the page query filters on.
  for (const auto& [k, v] : m) {
    const std::string name = prefix + k;
    switch (v.type()) {
      case Value::Type::kMap:
        flatten(v.asMap(), name + ".", out);
        break;
      case Value::Type::kBoolean:
        // A boolean is stored as the integer 0 or 1.
        out.emplace_back(name, int64_t{v.asBool()});
        break;
      case Value::Type::kInteger:
        out.emplace_back(name, v.asInteger());
        break;
      case Value::Type::kDouble:
        out.emplace_back(name, v.asDouble());
        break;
      case Value::Type::kString:
        out.emplace_back(name, v.asString());
        break;
      case Value::Type::kTimestamp:
        // A timestamp named `t` yields two columns, `t.s` and `t.ns`.
        out.emplace_back(name + ".s", v.asTimestamp().seconds);
        out.emplace_back(name + ".ns", int64_t{v.asTimestamp().nanoseconds});
        break;
      case Value::Type::kGeoPoint:
        out.emplace_back(name + ".lat", v.asGeoPoint().latitude);
        out.emplace_back(name + ".lon", v.asGeoPoint().longitude);
        break;
      default:
        // Any other type is kept as a monostate, which the insert never binds, so its column holds
        // NULL.
        out.emplace_back(name, std::monostate{});
    }
  }
}

// Quoted because the flattened names contain dots.
std::string sqlName(const std::string& name) {
  return "\"" + name + "\"";
}

// The page query's three equality columns, then its ordering column, in that order, so the index
// can seek to them and read rows already sorted.
const char* const kFirst[] = {"user_status", "user_level", "user_gender", "user_geo_point.geohash"};

}  // namespace

PlainFloor::PlainFloor(const std::filesystem::path& dir,
                       const std::vector<store::DocumentSnapshot>& users) {
  const std::string file = (dir / "floor.db").string();
  // Opened without SQLite's connection mutex, so only one thread at a time may use this object.
  if (sqlite3_open_v2(file.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    throw std::runtime_error("cannot open " + file);
  }
  // The store's own settings, so the two differ only in how they keep and read documents.
  exec("PRAGMA journal_mode = WAL");
  exec("PRAGMA synchronous = FULL");
  // A negative size counts KiB: a 64 MiB page cache, and 256 MiB mapped.
  exec("PRAGMA cache_size = -65536");
  exec("PRAGMA mmap_size = 268435456");

  std::vector<std::vector<std::pair<std::string, PlainValue>>> flat(users.size());
  std::map<std::string, int> parameterOf;  // field -> its parameter in the insert
  for (size_t i = 0; i < users.size(); ++i) {
    flatten(users[i].data, "", flat[i]);
    for (const auto& [name, v] : flat[i]) {
      // Parameter `?1` is the id, so the first field seen gets `?2`, the next `?3`. A name already
      // seen in an earlier user keeps its first number.
      if (parameterOf.emplace(name, static_cast<int>(fields_.size()) + 2).second)
        fields_.push_back(name);
    }
  }
  // The covering index leads with the filtered and ordered columns, then holds every other.
  std::vector<std::string> indexed(std::begin(kFirst), std::end(kFirst));
  // `id` follows the geohash so that the (geohash, id) keyset order is also the index order.
  indexed.push_back("id");
  for (const auto& f : fields_)
    if (std::find(indexed.begin(), indexed.end(), f) == indexed.end()) indexed.push_back(f);

  std::string columns = "id TEXT NOT NULL PRIMARY KEY";
  std::string names = "id";
  std::string params = "?1";
  for (size_t i = 0; i < fields_.size(); ++i) {
    columns += ", " + sqlName(fields_[i]);
    names += ", " + sqlName(fields_[i]);
    params += ", ?" + std::to_string(i + 2);
  }
  exec("CREATE TABLE plain_users(" + columns + ") WITHOUT ROWID");
  std::string indexColumns;
  for (const auto& c : indexed)
    indexColumns += (indexColumns.empty() ? "" : ", ") + (c == "id" ? c : sqlName(c));
  exec("CREATE INDEX plain_discover ON plain_users(" + indexColumns + ")");

  // One transaction around every insert, so the whole load commits once.
  exec("BEGIN");
  sqlite3_stmt* insert = prepare("INSERT INTO plain_users(" + names + ") VALUES (" + params + ")");
  for (size_t i = 0; i < users.size(); ++i) {
    sqlite3_bind_text(insert, 1, users[i].id().c_str(), -1, SQLITE_TRANSIENT);
    for (const auto& [name, v] : flat[i]) {
      const int at = parameterOf.at(name);
      if (auto* n = std::get_if<int64_t>(&v)) sqlite3_bind_int64(insert, at, *n);
      if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(insert, at, *d);
      if (auto* s = std::get_if<std::string>(&v)) {
        sqlite3_bind_text(insert, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      }
    }
    // Throws on the first failed row, with the transaction still open.
    if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(insert);
    // Clearing bindings makes a field missing from this user NULL rather than the previous user's
    // value.
    sqlite3_clear_bindings(insert);
  }
  sqlite3_finalize(insert);
  exec("COMMIT");
  // Gives the planner statistics for choosing `plain_discover`.
  exec("ANALYZE");

  // Keyset paging: rows strictly after the pair (afterGeohash, afterId), in that order, at most
  // `?6` of them.
  page_ = prepare("SELECT " + names + " FROM plain_users WHERE \"user_status\" = ?1" +
                  " AND \"user_level\" = ?2 AND \"user_gender\" = ?3" +
                  " AND (\"user_geo_point.geohash\", id) > (?4, ?5)" +
                  " ORDER BY \"user_geo_point.geohash\", id LIMIT ?6");
  point_ = prepare("SELECT " + names + " FROM plain_users WHERE id = ?1");
}

// The statements are finalized before the connection closes.
PlainFloor::~PlainFloor() {
  sqlite3_finalize(page_);
  sqlite3_finalize(point_);
  sqlite3_close_v2(db_);
}

void PlainFloor::exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // SQLite may leave `err` null.
    std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(sql + ": " + msg);
  }
}

sqlite3_stmt* PlainFloor::prepare(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  // PERSISTENT tells SQLite the statement is long-lived.
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
      SQLITE_OK) {
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
  }
  return s;
}

// Appends columns in SELECT order (the id, then `fields_` in order). NULL and any other storage
// class become a monostate.
void PlainFloor::readRow(sqlite3_stmt* s, PlainRow& row) {
  const int n = sqlite3_column_count(s);
  row.columns.reserve(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    switch (sqlite3_column_type(s, c)) {
      case SQLITE_INTEGER:
        row.columns.emplace_back(static_cast<int64_t>(sqlite3_column_int64(s, c)));
        break;
      case SQLITE_FLOAT:
        row.columns.emplace_back(sqlite3_column_double(s, c));
        break;
      case SQLITE_TEXT:
        row.columns.emplace_back(
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                        static_cast<size_t>(sqlite3_column_bytes(s, c))));
        break;
      default:
        row.columns.emplace_back(std::monostate{});
    }
  }
}

std::vector<PlainRow> PlainFloor::discoverPage(const std::string& status, const std::string& level,
                                               const std::string& gender,
                                               const std::string& afterGeohash,
                                               const std::string& afterId, int limit) {
  // SQLITE_STATIC is enough because the caller's strings outlive the step loop and the reset that
  // follows it.
  sqlite3_bind_text(page_, 1, status.data(), static_cast<int>(status.size()), SQLITE_STATIC);
  sqlite3_bind_text(page_, 2, level.data(), static_cast<int>(level.size()), SQLITE_STATIC);
  sqlite3_bind_text(page_, 3, gender.data(), static_cast<int>(gender.size()), SQLITE_STATIC);
  sqlite3_bind_text(page_, 4, afterGeohash.data(), static_cast<int>(afterGeohash.size()),
                    SQLITE_STATIC);
  sqlite3_bind_text(page_, 5, afterId.data(), static_cast<int>(afterId.size()), SQLITE_STATIC);
  sqlite3_bind_int(page_, 6, limit);
  std::vector<PlainRow> rows;
  rows.reserve(static_cast<size_t>(limit));
  while (sqlite3_step(page_) == SQLITE_ROW) {
    rows.emplace_back();
    readRow(page_, rows.back());
  }
  // Resets so the next call can rebind and rerun the same statement.
  sqlite3_reset(page_);
  return rows;
}

PlainRow PlainFloor::pointRead(const std::string& id) {
  sqlite3_bind_text(point_, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
  PlainRow row;
  // An unknown id gives a row with no columns.
  if (sqlite3_step(point_) == SQLITE_ROW) readRow(point_, row);
  sqlite3_reset(point_);
  return row;
}

// Column 3 of each EXPLAIN QUERY PLAN row is its detail text. The lines are joined with "; ".
std::string PlainFloor::discoverPlan() {
  std::string plan;
  const char* sql = sqlite3_sql(page_);
  sqlite3_stmt* s = prepare(std::string("EXPLAIN QUERY PLAN ") + sql);
  while (sqlite3_step(s) == SQLITE_ROW) {
    if (!plan.empty()) plan += "; ";
    plan += reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
  }
  sqlite3_finalize(s);
  return plan;
}

}  // namespace bench_store
