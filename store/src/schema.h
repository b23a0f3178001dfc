#pragma once

// The store's tables: checked and made when a backend folder is opened.

#include <filesystem>
#include <string>

#include "sqlite_util.h"

namespace store::detail {

// Creates `dir` when missing, opens "<dir>/documents.db" on `db` and makes sure it is a
// database of this store, creating the tables on first use. Returns the database file's
// path. Throws StoreError: kNewerSchema for a newer store's database, kCorrupt for a damaged
// or foreign one (any table not ours or lacking our columns), kIo otherwise.
std::string openDocumentsDb(Connection& db, const std::filesystem::path& dir);

}  // namespace store::detail
