/*
 * Writes batches of document changes under the store's lock, inside one BEGIN IMMEDIATE
 * transaction. commit goes through the writes in order and keeps each document's latest state in a
 * map, so later writes build on earlier ones. Each write goes through applyWrite and a size check,
 * then reaches storeDoc, which updates the docs row, the group's index rows and the change log.
 * Any exception rolls the whole transaction back. pendingOverlay runs the same applyWrite steps
 * with no timestamp and writes nothing, to show the batch early.
 */
#include "batch_writer.h"

#include <map>
#include <string>

#include "codec.h"
#include "document_reads.h"
#include "query_plan.h"
#include "write_transforms.h"

namespace store::detail {

namespace {

// Change-log rows kept for followers that fall behind; a follower further behind re-reads
// every listener instead.
constexpr int64_t kChangeLogKeep = 20000;

}  // namespace

// A transaction's reads must still hold when its writes go in: a commit of anyone else in
// between aborts it. Equal bytes or equal values both count as unchanged.
void BatchWriter::checkReads(const std::vector<DocumentSnapshot>& reads) {
  for (const auto& r : reads) {
    auto s = db_.conn.prepare("SELECT data FROM docs WHERE coll = ?1 AND id = ?2");
    s.bind(1, r.path.parent().str()).bind(2, r.path.id());
    const bool exists = s.step();
    bool same = exists == r.exists;
    if (same && exists) {
      const std::string_view stored = s.blob(0);
      // The stored bytes are compared first, so the document is decoded only when they differ.
      same = stored == encodeDocument(r.data) || decodeDocument(stored) == r.data;
    }
    if (!same) {
      throw StoreError(ErrorCode::kAborted,
                       r.path.str() + " has changed since the transaction read it");
    }
  }
}

std::set<DocKey> BatchWriter::commit(const std::vector<Write>& writes,
                                     const std::vector<DocumentSnapshot>* reads) {
  std::set<DocKey> changed;
  std::lock_guard lock(db_.mutex);
  // IMMEDIATE takes SQLite's write lock at once, so no other connection can commit between the
  // read checks and the writes below.
  db_.conn.exec("BEGIN IMMEDIATE");
  try {
    db_.indexes.refresh();
    if (reads != nullptr) checkReads(*reads);
    // One `now` is passed to every write of the batch.
    Timestamp now = Timestamp::now();
    std::map<DocKey, std::optional<Map>> current;  // documents as this batch left them
    for (const auto& w : writes) {
      DocKey key{w.path.parent().str(), w.path.id()};
      // A document written twice in one batch is found here, so the second write applies to the
      // first one's result, e.g. a set then an update of the same path.
      auto it = current.find(key);
      const std::string group = indexGroup(w.path.parent());
      if (it == current.end()) {
        // A set or delete needs the old document only to update the indexes of its group.
        const bool needOld =
            w.kind == Write::Kind::kUpdate || db_.indexes.ofGroup(group) != nullptr;
        std::optional<Map> old;
        if (needOld) old = readDocument(db_.conn, key.coll, key.id);
        it = current.emplace(key, std::move(old)).first;
      }
      const std::optional<Map>& before = it->second;
      std::optional<Map> after = applyWrite(w, before, now, nullptr);
      std::string encoded;
      if (after) {
        encoded = encodeDocument(*after);
        checkSize(w.path, encoded);
      }
      storeDoc(key, group, before, after, encoded);
      it->second = std::move(after);
      changed.insert(key);
    }
    writesSincePrune_ += static_cast<int64_t>(writes.size());
    // The counter belongs to this writer. After 1000 or more documents, rows older than the newest
    // kChangeLogKeep are deleted, e.g. with max seq 50000 every row up to 30000 goes.
    if (writesSincePrune_ >= 1000) {
      writesSincePrune_ = 0;
      auto s =
          db_.conn.prepare("DELETE FROM changes WHERE seq <= (SELECT max(seq) FROM changes) - ?1");
      s.bind(1, kChangeLogKeep).run();
    }
    db_.conn.exec("COMMIT");
  } catch (...) {
    // ROLLBACK's own result is ignored, so the exception rethrown is the original one.
    sqlite3_exec(db_.conn.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return changed;
}

void BatchWriter::storeDoc(const DocKey& key, const std::string& group,
                           const std::optional<Map>& before, const std::optional<Map>& after,
                           const std::string& encoded) {
  if (after) {
    auto s =
        db_.conn.prepare("INSERT OR REPLACE INTO docs(coll, id, grp, data) VALUES (?1,?2,?3,?4)");
    s.bind(1, key.coll).bind(2, key.id).bind(3, group).bindBlob(4, encoded).run();
  } else {
    auto s = db_.conn.prepare("DELETE FROM docs WHERE coll = ?1 AND id = ?2");
    s.bind(1, key.coll).bind(2, key.id).run();
  }
  // Only this group's index definitions are touched. An unchanged key, or no key both before and
  // after, leaves the index row alone; otherwise the old row is removed and the new one inserted.
  if (const IndexCatalog::Defs* defs = db_.indexes.ofGroup(group)) {
    for (const auto& [def, spec] : *defs) {
      std::optional<std::string> oldKey, newKey;
      if (before) oldKey = indexKey(spec, *before);
      if (after) newKey = indexKey(spec, *after);
      if (oldKey == newKey) continue;
      if (oldKey) {
        auto s = db_.conn.prepare(
            "DELETE FROM index_rows WHERE def = ?1 AND coll = ?2 AND key = ?3 AND id = ?4");
        s.bind(1, def).bind(2, key.coll).bindBlob(3, *oldKey).bind(4, key.id).run();
      }
      if (newKey) {
        auto s = db_.conn.prepare(
            "INSERT OR REPLACE INTO index_rows(def, coll, key, id) VALUES (?1,?2,?3,?4)");
        s.bind(1, def).bind(2, key.coll).bindBlob(3, *newKey).bind(4, key.id).run();
      }
    }
  }
  // One change row per write, so a document written twice in a batch gets two rows; the follower
  // gathers them into a set.
  auto s = db_.conn.prepare("INSERT INTO changes(origin, coll, id) VALUES (?1, ?2, ?3)");
  s.bind(1, static_cast<int64_t>(origin_)).bind(2, key.coll).bind(3, key.id).run();
}

std::optional<Overlay> BatchWriter::pendingOverlay(const std::vector<Write>& writes) {
  Overlay overlay;
  try {
    std::lock_guard lock(db_.mutex);
    for (const auto& w : writes) {
      DocKey key{w.path.parent().str(), w.path.id()};
      auto it = overlay.find(key);
      // A later write to the same document starts from the overlay's version, not the stored one.
      std::optional<Map> before =
          it != overlay.end() ? it->second.data : readDocument(db_.conn, key.coll, key.id);
      PendingDoc p;
      p.data = applyWrite(w, before, std::nullopt, &p.pendingFields);
      // Fields still pending from earlier writes to this document stay pending.
      if (it != overlay.end()) {
        for (auto& f : it->second.pendingFields)
          p.pendingFields.push_back(f);
      }
      // A document that would be too large throws here too, which turns the whole preview into
      // nothing.
      if (p.data) checkSize(w.path, encodeDocument(*p.data));
      overlay[key] = std::move(p);
    }
  } catch (const StoreError&) {
    return std::nullopt;  // the write itself will fail and report it; nothing to show
  }
  return overlay;
}

}  // namespace store::detail
