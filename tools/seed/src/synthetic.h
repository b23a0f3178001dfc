#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/document_store.h"
#include "store/file_store.h"

namespace seed {

struct SeedOptions {
  int users = 100;
  uint64_t seed = 1;
  // Share of users placed at latitude 0, longitude 0 (where this client's location updates
  // put most users); the rest are spread over real places.
  double shareAtOrigin = 0.5;
  int likesPerUser = 3;
  int batchSize = 500;
};

struct SeedReport {
  int users = 0;
  int likes = 0;
  int matches = 0;
  int messages = 0;
  int notifications = 0;
  int photos = 0;
};

struct SeedProgress {
  std::function<void(const std::string& stage, int done, int total)> onProgress{};
};

// Fills the store with synthetic users named "seed<N>" (ids of 20 characters made from the
// seed and N, so reruns with the same seed overwrite the same documents), plus likes,
// matches, messages with their conversation summaries, and notifications. With a file store,
// every user gets a generated PNG photo uploaded where the client puts profile photos.
// Throws store::StoreError on a failed write.
SeedReport seedBackend(store::DocumentStore& db, store::FileStore* files,
                       const SeedOptions& options, const SeedProgress& progress = {});

// The id seedBackend gives user number n.
std::string seededUserId(uint64_t seed, int n);

}  // namespace seed
