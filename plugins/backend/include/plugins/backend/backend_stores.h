#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "store/document_store.h"
#include "store/file_store.h"

namespace plugins {

// The embedded backend the bridge plugins share: its document store and file store, opened on
// first use. Thread-safe; a failed open throws store::StoreError and is tried again next time.
class BackendStores {
 public:
  // Opens under `backendDir`; an empty path means store::resolveBackendDir().
  explicit BackendStores(std::filesystem::path backendDir = {});
  // Uses stores that are already open (another backend behind the same interfaces, tests).
  BackendStores(std::shared_ptr<store::DocumentStore> documents,
                std::shared_ptr<store::FileStore> files);

  // Both stores, opening them when needed. The references stay valid while this object lives.
  store::DocumentStore& documents();
  store::FileStore& files();

 private:
  void openLocked();

  std::mutex mutex_;
  std::filesystem::path backendDir_;
  std::shared_ptr<store::DocumentStore> documents_;
  std::shared_ptr<store::FileStore> files_;
};

}  // namespace plugins
