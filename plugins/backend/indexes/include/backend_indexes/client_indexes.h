#pragma once

#include <vector>

#include "store/sqlite_document_store.h"

namespace backend_indexes {

// Every query shape the client asks of the backend (its collections, equality filters and
// order), so the store keeps their indexes from a folder's first write and no query waits for
// one to be built. A shape missing here still works; its first query builds its index.
std::vector<store::IndexDeclaration> clientIndexes();

// The store options the client's backend opens with: the options given, with the client's
// index declarations added.
store::SqliteStoreOptions withClientIndexes(store::SqliteStoreOptions options = {});

}  // namespace backend_indexes
