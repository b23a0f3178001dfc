#pragma once

// Writes a batch in one transaction: documents, the index rows of their group and one change-log
// entry per document; and, before that, the batch as local listeners see it while its server
// timestamps are pending.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "database.h"
#include "document_rows.h"
#include "store/document_store.h"

namespace store::detail {

// Takes the database's lock itself. Thread-safe as the database is.
class BatchWriter {
 public:
  // `origin` marks this store's change-log entries, so its follower skips them.
  BatchWriter(Database& db, uint64_t origin) : db_(db), origin_(origin) {}

  // Commits the writes atomically and durably, only while every document in `reads` (may be
  // null) is still as read (kAborted otherwise). Returns the documents it changed. Throws
  // StoreError, with nothing written.
  std::set<DocKey> commit(const std::vector<Write>& writes,
                          const std::vector<DocumentSnapshot>* reads);

  // The batch's documents as they will look once committed, server timestamps still null; or
  // nothing when the batch will be refused (the commit reports why).
  std::optional<Overlay> pendingOverlay(const std::vector<Write>& writes);

 private:
  // A transaction's reads must still hold when its writes go in.
  void checkReads(const std::vector<DocumentSnapshot>& reads);
  // Stores (or deletes) one document with its index rows and its change-log entry.
  void storeDoc(const DocKey& key, const std::string& group, const std::optional<Map>& before,
                const std::optional<Map>& after, const std::string& encoded);

  Database& db_;                  // the store's; its lock held while a batch is written
  uint64_t origin_;               // this store's mark in the change log
  int64_t writesSincePrune_ = 0;  // documents written since the change log was last cut
};

}  // namespace store::detail
