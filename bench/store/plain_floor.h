#pragma once

// The floor the store is measured against: the same users in a plain SQLite table, one column
// per leaf field, with a covering index for the discover query, in a database of its own with
// the store's settings. What it answers is read out into rows of owned values, as the store's
// answers are, so both sides pay for handing the data over.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "store/document_store.h"

namespace bench_store {

using PlainValue = std::variant<std::monostate, int64_t, double, std::string>;
struct PlainRow {
  std::vector<PlainValue> columns;  // "id" first, then the table's columns in order
};

class PlainFloor {
 public:
  // Builds "<dir>/floor.db" from the given users (the first is enough to name the columns when
  // every user has the same fields; a field missing in a user is NULL). Throws on failure.
  PlainFloor(const std::filesystem::path& dir, const std::vector<store::DocumentSnapshot>& users);
  ~PlainFloor();
  PlainFloor(const PlainFloor&) = delete;
  PlainFloor& operator=(const PlainFloor&) = delete;

  // The discover page: user_status, user_level and user_gender equal to the given values,
  // ordered by user_geo_point.geohash then id, after (geohash, id), at most `limit` rows.
  std::vector<PlainRow> discoverPage(const std::string& status, const std::string& level,
                                     const std::string& gender, const std::string& afterGeohash,
                                     const std::string& afterId, int limit);
  // One user by id; no columns when there is none.
  PlainRow pointRead(const std::string& id);
  // How SQLite answers the discover page (EXPLAIN QUERY PLAN), to show the index covers it.
  std::string discoverPlan();

 private:
  void exec(const std::string& sql);
  sqlite3_stmt* prepare(const std::string& sql);
  static void readRow(sqlite3_stmt* s, PlainRow& row);

  sqlite3* db_ = nullptr;
  std::vector<std::string> fields_;  // leaf field paths, one column each ("a.b", "t.s")
  sqlite3_stmt* page_ = nullptr;
  sqlite3_stmt* point_ = nullptr;
};

}  // namespace bench_store
