#pragma once

// A query turned into key ranges over one composite index, and the in-memory form of the same
// test used for documents that are not stored yet (pending local writes).

#include <optional>
#include <string>
#include <vector>

#include "store/document_store.h"
#include "store/sqlite_document_store.h"

namespace store::detail {

// The index group of a collection: its root collection and depth ("Messages/3"). Every chat
// "Messages/<a>/<b>" shares one group, so a query shape needs one index for all of them, not
// one per chat; index rows still carry the full collection path.
std::string indexGroup(const CollectionPath& collection);

// Which composite index serves a query shape: the index group, the filtered fields in sorted
// order and the ordered field.
struct IndexSpec {
  std::string group;
  std::vector<FieldPath> filters;
  std::optional<FieldPath> order;

  std::string serialise() const;  // unique text for (filters, order)
  bool operator==(const IndexSpec&) const = default;
};

struct Plan {
  std::string collection;  // full collection path
  bool useIndex = false;   // false: a plain id-ordered scan of the collection
  bool noMatch = false;    // contradictory filters (a == 1 and a == 2)
  IndexSpec spec;
  std::vector<std::string> filterKeys;  // key form of each filter value, in spec order
  std::string prefix;                   // concatenated filter keys
  bool descending = false;
  int64_t limit = -1;  // -1: no limit
  // Exclusive bound from the cursor: results come strictly after (boundKey, boundId) in the
  // query direction. Without a cursor it is the start of the prefix range.
  std::string boundKey;
  std::string boundId;
};

// The index a declaration asks for. Throws StoreError(kInvalidArgument) for a malformed one.
IndexSpec declaredSpec(const IndexDeclaration& declaration);

// Validates the query and builds its plan. Throws StoreError(kInvalidArgument).
Plan makePlan(const Query& q);

// The key an index row of this spec holds for the document, or nothing when the document
// lacks one of the fields. Fields listed in pendingFields read as null, and sort as the
// newest time when ordered on.
std::optional<std::string> indexKey(const IndexSpec& spec, const Map& data,
                                    const std::vector<FieldPath>& pendingFields = {});

// Whether a document with this key and id belongs to the plan's result range.
bool inRange(const Plan& plan, const std::string& key, const std::string& id);

}  // namespace store::detail
