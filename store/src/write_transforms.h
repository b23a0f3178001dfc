#pragma once

// What a write does to a document, apart from storing it: the write markers (server timestamp,
// increment, field delete) resolved, updates applied to the stored document, and the checks
// every written document passes. Pure functions; errors are StoreError.

#include <optional>
#include <vector>

#include "store/document_store.h"

namespace store::detail {

// Refuses a batch with a field delete in a set (kInvalidArgument).
void refuseDeletesInSets(const std::vector<Write>& writes);

// Whether any write of the batch holds a server timestamp (a map nested in it included).
bool hasServerTimestamps(const std::vector<Write>& writes);

// The document after one write. `old` is the stored document, if any. Server timestamps
// become `now`, or, when now is not given, null fields listed in `pending`. Throws kNotFound
// for an update of a missing document, kInvalidArgument for a misplaced marker or field name.
std::optional<Map> applyWrite(const Write& w, const std::optional<Map>& old,
                              const std::optional<Timestamp>& now, std::vector<FieldPath>* pending);

// Refuses a document over kMaxDocumentBytes, its path counted (kInvalidArgument).
void checkSize(const DocumentPath& path, const std::string& encoded);

}  // namespace store::detail
