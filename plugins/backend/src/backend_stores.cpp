/*
 * Opens the file store and the document store lazily, on the first call to documents() or files(),
 * under one mutex so the workers of several plugins can ask at once and only one of them opens.
 * Stores passed to the second constructor are used as they are.
 */
#include "plugins/backend/backend_stores.h"

#include "backend_indexes/client_indexes.h"
#include "store/backend_dir.h"
#include "store/sqlite_document_store.h"

namespace plugins {

BackendStores::BackendStores(std::filesystem::path backendDir)
    : backendDir_(std::move(backendDir)) {}

BackendStores::BackendStores(std::shared_ptr<store::DocumentStore> documents,
                             std::shared_ptr<store::FileStore> files)
    : documents_(std::move(documents)), files_(std::move(files)) {}

void BackendStores::openLocked() {
  if (documents_ && files_) return;
  // An empty directory falls back to the one the store resolves.
  const std::filesystem::path dir = backendDir_.empty() ? store::resolveBackendDir() : backendDir_;
  // Open both before keeping either, so a half-open backend is never handed out.
  auto files =
      files_ ? files_ : std::shared_ptr<store::FileStore>(store::LocalFileStore::open(dir));
  auto documents = documents_
                       ? documents_
                       : std::shared_ptr<store::DocumentStore>(store::SqliteDocumentStore::open(
                             dir, backend_indexes::withClientIndexes()));
  files_ = std::move(files);
  documents_ = std::move(documents);
}

store::DocumentStore& BackendStores::documents() {
  std::lock_guard lock(mutex_);
  // If either open throws, neither store is kept and the next call tries again.
  openLocked();
  return *documents_;
}

store::FileStore& BackendStores::files() {
  std::lock_guard lock(mutex_);
  openLocked();
  return *files_;
}

}  // namespace plugins
