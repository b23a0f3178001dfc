#pragma once

// The store's own connection and what is known of its indexes, behind the one lock every
// read and write of the store takes.

#include <mutex>

#include "index_catalog.h"
#include "sqlite_util.h"

namespace store::detail {

struct Database {
  std::mutex mutex;            // held for every use of conn and indexes
  Connection conn;             // the store's connection (the change follower has its own)
  IndexCatalog indexes{conn};  // the index definitions read through conn
};

}  // namespace store::detail
