#pragma once

// The composite indexes a database holds, as definitions read from index_defs: which index
// serves a query shape, and making a missing one (filled from the documents already stored).

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "query_plan.h"
#include "sqlite_util.h"
#include "store/sqlite_document_store.h"

namespace store::detail {

// Not thread-safe: used only with the owner's connection lock held, like the connection.
class IndexCatalog {
 public:
  using Defs = std::vector<std::pair<int64_t, IndexSpec>>;  // (index id, spec)

  explicit IndexCatalog(Connection& db) : db_(db) {}

  // Re-reads the definitions when another connection made an index since the last read.
  // Throws StoreError(kCorrupt) for a definition this store did not write.
  void refresh();
  // The id of the index of this spec, or -1 when the known definitions have none.
  int64_t find(const IndexSpec& spec) const;
  // The id of the index serving this spec, creating and filling it on first use.
  int64_t ensure(const IndexSpec& spec);
  // Makes the declared indexes that are missing; a folder that has them all costs one read.
  // Throws StoreError(kInvalidArgument) for a malformed declaration.
  void declare(const std::vector<IndexDeclaration>& declarations);
  // The indexes every write to a collection of this group must keep, or nullptr for none.
  const Defs* ofGroup(const std::string& group) const;

 private:
  // Creates the indexes of these specs that do not exist yet, each filled from the documents
  // of its group, in one transaction.
  void create(const std::vector<IndexSpec>& specs);

  Connection& db_;                      // the owner's connection
  int64_t version_ = -1;                // meta index_version the definitions were read at
  std::map<std::string, Defs> groups_;  // the definitions, by index group
};

}  // namespace store::detail
