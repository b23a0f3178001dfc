#pragma once

// The in-memory shapes the store's parts pass between them: a document's key, a local write
// not committed yet, and a query result row.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/path.h"
#include "store/value.h"

namespace store::detail {

// A stored document's identity in the docs table.
struct DocKey {
  std::string coll;  // full collection path ("Messages/a/b")
  std::string id;    // document id within it
  auto operator<=>(const DocKey&) const = default;
};

// A local write before it commits: the document as the writer will see it, with server
// timestamps still unresolved.
struct PendingDoc {
  std::optional<Map> data;                 // nullopt: being deleted
  std::vector<FieldPath> pendingFields{};  // server timestamps shown as null until committed
};

// Every document of one pending batch, as it will be once committed.
using Overlay = std::map<DocKey, PendingDoc>;

// One document of a query result.
struct Row {
  std::string key;       // its index key; empty unless asked for or from the overlay
  std::string id;        // document id
  Map data;              // the whole document
  bool pending = false;  // from the overlay, with server timestamps not resolved yet
};

}  // namespace store::detail
