#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/document_store.h"

namespace store {

// A query shape of a client, declared when the store opens: its index is there before the
// first write and kept by every write, so no query of the shape waits for an index build.
// Queries of shapes nobody declared still work; their index is made on their first query.
struct IndexDeclaration {
  // The collection, "*" standing for any document id: "Users", "Messages/*/*",
  // "Connections/*/Matches". Indexes are told apart by the root collection and the depth
  // only, so one declaration serves every collection with the same root and depth.
  std::string collection;
  std::vector<std::string> filters{};  // equality-filtered fields (dotted), in any order
  std::string orderBy{};               // the ordered field (dotted); empty: no order
};

struct SqliteStoreOptions {
  // How often the store looks for commits of other processes (the change log).
  std::chrono::milliseconds pollInterval{10};
  // Made on open when missing (filled from the documents already stored, once per folder).
  std::vector<IndexDeclaration> indexes{};
};

// The embedded document store: one SQLite database (WAL) in the backend folder, shared by
// every process that opens the same folder.
//
// Threading: all methods are safe to call from any thread; calls are serialised by one
// connection lock. Listener callbacks run on one listener thread owned by the store (never on
// the caller's thread); hop them to your own thread as needed. Callbacks may call the store.
// Equality filters combined with an order are served by composite indexes, declared in the
// options or else created on the first query of each shape, and kept up to date on every
// later write by every process.
class SqliteDocumentStore final : public DocumentStore {
 public:
  // Opens (creating on first use) "<backendDir>/documents.db". Throws StoreError with
  // kNewerSchema for a database of a newer store, kCorrupt for a damaged file,
  // kInvalidArgument for a malformed index declaration, kIo otherwise.
  static std::unique_ptr<SqliteDocumentStore> open(const std::filesystem::path& backendDir,
                                                   SqliteStoreOptions options = {});
  ~SqliteDocumentStore() override;

  DocumentSnapshot get(const DocumentPath& path) override;
  QuerySnapshot query(const Query& query) override;
  int64_t count(const Query& query) override;
  void set(const DocumentPath& path, const Map& data) override;
  void update(const DocumentPath& path, const FieldUpdates& updates) override;
  void deleteDocument(const DocumentPath& path) override;
  DocumentPath add(const CollectionPath& collection, const Map& data) override;
  void commit(const std::vector<Write>& writes) override;
  void commit(const std::vector<Write>& writes,
              const std::vector<DocumentSnapshot>& reads) override;
  ListenerRegistration listen(const DocumentPath& path, DocumentListener listener) override;
  ListenerRegistration listen(const Query& query, QueryListener listener) override;

  struct Impl;

 private:
  explicit SqliteDocumentStore(std::unique_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

// Largest stored document, in encoded bytes (the cloud database's limit of 1 MiB).
inline constexpr size_t kMaxDocumentBytes = 1024 * 1024;

// Schema version this build writes; a database with a higher one is refused.
inline constexpr int kSchemaVersion = 1;

}  // namespace store
