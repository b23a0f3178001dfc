/*
 * Reads stored documents and runs query plans. A plan without an index scans the docs table in id
 * order; one with an index walks index_rows joined to docs in key, then id, order. evaluate merges
 * a batch's pending documents into the stored results and keeps the plan's order and limit.
 * countPlan uses the same ranges as runPlan but only counts rows, and makeSnapshot wraps a found
 * document.
 */
#include "document_reads.h"

#include <algorithm>

#include "codec.h"

namespace store::detail {

std::optional<Map> readDocument(Connection& db, const std::string& coll, const std::string& id) {
  auto s = db.prepare("SELECT data FROM docs WHERE coll = ?1 AND id = ?2");
  s.bind(1, coll).bind(2, id);
  // No row means the document does not exist; a damaged blob throws from decodeDocument.
  if (!s.step()) return std::nullopt;
  return decodeDocument(s.blob(0));
}

std::vector<Row> runPlan(Database& database, const Plan& plan, int64_t limit, bool withKeys) {
  Connection& db = database.conn;
  std::vector<Row> rows;
  if (plan.noMatch) return rows;
  // The reservation is capped at 1000 rows, so a large limit does not allocate up front.
  if (limit > 0) rows.reserve(static_cast<size_t>(std::min<int64_t>(limit, 1000)));
  // Without an index, rows come in id order after the cursor id, each with an empty key.
  if (!plan.useIndex) {
    auto s =
        db.prepare("SELECT id, data FROM docs WHERE coll = ?1 AND id > ?2 ORDER BY id LIMIT ?3");
    s.bind(1, plan.collection).bind(2, plan.boundId).bind(3, limit);
    while (s.step())
      rows.push_back({"", std::string(s.text(0)), decodeDocument(s.blob(1))});
    return rows;
  }
  int64_t def = database.indexes.ensure(plan.spec);
  // Every key tag is below 0xFF, so keys that continue the prefix with a tag fall before prefix +
  // 0xFF.
  std::string upper = plan.prefix + '\xff';
  auto collect = [&](Stmt& s) {
    s.bind(1, def).bind(2, plan.collection).bindBlob(3, plan.boundKey).bind(4, plan.boundId);
    s.bindBlob(5, plan.descending ? plan.prefix : upper).bind(6, limit);
    while (s.step()) {
      // Keys are copied only when asked for, since evaluate needs them to place pending documents
      // among these rows.
      rows.push_back({withKeys ? std::string(s.blob(0)) : std::string(), std::string(s.text(1)),
                      decodeDocument(s.blob(2))});
    }
  };
  // Descending reads below the (key, id) cursor, down to the prefix; ascending reads above it, up
  // to `upper`. Row-value comparison orders by key, then id.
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

int64_t countPlan(Database& database, const Plan& plan) {
  Connection& db = database.conn;
  if (plan.noMatch) return 0;
  if (!plan.useIndex) {
    // The LIMIT inside lets the count stop early; SQLite treats a negative limit as no limit.
    auto s = db.prepare(
        "SELECT count(*) FROM (SELECT 1 FROM docs WHERE coll = ?1 AND id > ?2 LIMIT ?3)");
    s.bind(1, plan.collection).bind(2, plan.boundId).bind(3, plan.limit);
    s.step();
    return s.integer(0);
  }
  int64_t def = database.indexes.ensure(plan.spec);
  std::string upper = plan.prefix + '\xff';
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

std::vector<Row> evaluate(Database& db, const Plan& plan, const Overlay* overlay) {
  size_t extra = 0;
  if (overlay) {
    for (const auto& [k, p] : *overlay)
      if (k.coll == plan.collection) ++extra;
  }
  // The limit grows by the number of pending documents in the collection, since each one may
  // replace a stored row; e.g. a limit of 10 with 2 pending documents fetches 12.
  int64_t limit = plan.limit < 0 ? -1 : plan.limit + static_cast<int64_t>(extra);
  std::vector<Row> rows = runPlan(db, plan, limit, extra > 0);
  if (extra == 0) {
    if (plan.limit >= 0 && rows.size() > static_cast<size_t>(plan.limit)) rows.resize(plan.limit);
    return rows;
  }
  // The stored versions of every pending document are removed, deleted ones included; those that
  // still have data come back below from the overlay.
  std::erase_if(rows, [&](const Row& r) { return overlay->count({plan.collection, r.id}) > 0; });
  for (const auto& [k, p] : *overlay) {
    if (k.coll != plan.collection || !p.data) continue;
    std::string key;
    if (plan.useIndex) {
      // The key is computed from the pending version together with its pending fields; a document
      // with no key for this index is left out.
      auto ik = indexKey(plan.spec, *p.data, p.pendingFields);
      if (!ik) continue;
      key = *ik;
    }
    if (!inRange(plan, key, k.id)) continue;
    rows.push_back({key, k.id, *p.data, !p.pendingFields.empty()});
  }
  // Without an index every key is empty, so this sorts by id alone.
  std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    int c = a.key.compare(b.key);
    if (c == 0) c = a.id.compare(b.id);
    return plan.descending ? c > 0 : c < 0;
  });
  if (plan.limit >= 0 && rows.size() > static_cast<size_t>(plan.limit)) rows.resize(plan.limit);
  return rows;
}

// Always marks the document as existing; snapshots of missing documents are not built here.
DocumentSnapshot makeSnapshot(DocumentPath path, Map data, bool pending) {
  DocumentSnapshot snap;
  snap.path = std::move(path);
  snap.exists = true;
  snap.data = std::move(data);
  snap.hasPendingWrites = pending;
  return snap;
}

}  // namespace store::detail
