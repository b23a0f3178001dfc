#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/value.h"
#include "document/path.h"
#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"

// The documents client: references, queries, reads, live snapshots and writes, carried to the
// documents plugin over the app's messenger. Everything here is main-thread only; futures and
// streams complete on the main loop. Failures arrive as backend::BackendError; a malformed
// path or field path is refused at once with toolkit::Error(argument).

namespace backend {

class DocumentReference;
class CollectionReference;
class DocumentSnapshot;
class QuerySnapshot;
class Transaction;

namespace detail {
struct DocumentsChannel;
}

// One document ("Users/abc"); its record need not exist.
class DocumentReference {
 public:
  const std::string& id() const { return id_; }
  const std::string& path() const { return path_; }
  CollectionReference parent() const;
  CollectionReference collection(std::string_view id) const;

  toolkit::Future<DocumentSnapshot> get() const;
  // Every listen starts its own live listener (see Query::snapshots).
  toolkit::Stream<DocumentSnapshot> snapshots() const;
  // Replaces the whole document; values may be transforms except deleteField.
  toolkit::Future<void> set(Map data) const;
  // Changes the named fields; keys are dotted paths and missing maps are created. Fails with
  // code "not-found" when the document does not exist.
  toolkit::Future<void> update(Map fields) const;
  // Deleting a missing document succeeds.
  toolkit::Future<void> deleteDocument() const;

  bool operator==(const DocumentReference& other) const { return path_ == other.path_; }

 private:
  friend class CollectionReference;
  friend class Documents;
  friend struct detail::DocumentsChannel;
  DocumentReference(std::shared_ptr<detail::DocumentsChannel> channel, std::string path);

  std::shared_ptr<detail::DocumentsChannel> channel_;
  std::string path_;
  std::string id_;
};

// One read of one document. A missing document has exists() == false and empty data.
class DocumentSnapshot {
 public:
  DocumentSnapshot(DocumentReference reference, bool exists, Map data, bool hasPendingWrites);

  const std::string& id() const { return reference_.id(); }
  bool exists() const { return exists_; }
  const Map& data() const { return data_; }
  // The field at a dotted path ("user_settings.user_max_distance"), or nullptr when absent.
  const Value* get(std::string_view dotted) const { return data_.get(dotted); }
  // True while a local write is not yet committed; its server timestamps read as null then.
  bool hasPendingWrites() const { return pending_; }
  // Usable for update and delete.
  const DocumentReference& reference() const { return reference_; }

 private:
  DocumentReference reference_;
  bool exists_;
  Map data_;
  bool pending_;
};

// The whole result of a query, in query order.
class QuerySnapshot {
 public:
  QuerySnapshot(std::vector<DocumentSnapshot> docs, bool hasPendingWrites)
      : docs_(std::move(docs)), pending_(hasPendingWrites) {}
  const std::vector<DocumentSnapshot>& docs() const { return docs_; }
  std::size_t size() const { return docs_.size(); }
  bool empty() const { return docs_.empty(); }
  bool hasPendingWrites() const { return pending_; }

 private:
  std::vector<DocumentSnapshot> docs_;
  bool pending_;
};

// A query on one collection, a value: each builder step returns a new query. Equality filters
// combine with AND; at most one order (a later orderBy replaces it); results without the
// ordered field are left out; ties are broken by document id.
class Query {
 public:
  Query where(std::string_view field, Value isEqualTo) const;
  Query orderBy(std::string_view field, bool descending = false) const;
  Query limit(std::int64_t count) const;  // must be positive, else toolkit::Error(argument)
  // Continues after the snapshot's position in this query's order.
  Query startAfterDocument(const DocumentSnapshot& snapshot) const;

  toolkit::Future<QuerySnapshot> get() const;
  // Every listen starts its own live query and receives the whole result first and after
  // every change; cancelling the subscription ends that live query. An error ends the stream.
  toolkit::Stream<QuerySnapshot> snapshots() const;
  // How many documents the query would give (filters, order, cursor and limit applied), or
  // nothing when the backend answers that it cannot tell.
  toolkit::Future<std::optional<std::int64_t>> count() const;

  const std::string& collectionPath() const { return collection_; }

 protected:
  Query(std::shared_ptr<detail::DocumentsChannel> channel, std::string collection)
      : channel_(std::move(channel)), collection_(std::move(collection)) {}

  std::shared_ptr<detail::DocumentsChannel> channel_;
  std::string collection_;

 private:
  friend struct detail::DocumentsChannel;
  struct StartAfter {
    std::string path;
    Map data;
  };
  std::vector<std::pair<std::string, Value>> filters_;
  std::optional<std::pair<std::string, bool>> orderBy_;  // field, descending
  std::optional<std::int64_t> limit_;
  std::optional<StartAfter> startAfter_;
};

// A collection or sub-collection ("Users", "Connections/u1/Matches").
class CollectionReference : public Query {
 public:
  const std::string& id() const { return id_; }
  const std::string& path() const { return collection_; }
  // A reference under a new 20-character id; nothing is written yet.
  DocumentReference doc() const;
  DocumentReference doc(std::string_view id) const;
  // Writes a new document under a generated id and gives its reference.
  toolkit::Future<DocumentReference> add(Map data) const;

 private:
  friend class DocumentReference;
  friend class Documents;
  CollectionReference(std::shared_ptr<detail::DocumentsChannel> channel, std::string path);
  std::string id_;
};

// One attempt of a read-decide-write step (see Documents::runTransaction): reads go to the
// backend at once and are remembered, writes are queued and sent together at the end. Valid
// only while the body it was given to runs.
class Transaction {
 public:
  // Reads the document. The commit is refused if the document changes (or appears, or goes)
  // before it; a second read of the same document is checked against the first.
  toolkit::Future<DocumentSnapshot> get(const DocumentReference& reference);
  // Queue a write as DocumentReference::set, update and deleteDocument would make it; an
  // update of a missing document fails the commit with "not-found".
  void set(const DocumentReference& reference, Map data);
  void update(const DocumentReference& reference, Map fields);
  void deleteDocument(const DocumentReference& reference);

  struct State;

 private:
  friend class Documents;
  Transaction(std::shared_ptr<detail::DocumentsChannel> channel);
  // Sends the queued writes with the reads they were decided on.
  toolkit::Future<void> commit() const;

  std::shared_ptr<detail::DocumentsChannel> channel_;
  std::shared_ptr<State> state_;
};

// The database client of one messenger. Create one per messenger (it owns the messenger's
// documents events channel) on the main thread; the messenger must outlive it and every
// reference made from it.
class Documents {
 public:
  explicit Documents(engine::BinaryMessenger& messenger);
  ~Documents();
  Documents(const Documents&) = delete;
  Documents& operator=(const Documents&) = delete;

  CollectionReference collection(std::string_view path) const;
  DocumentReference doc(std::string_view path) const;

  // How many times runTransaction runs its body before it gives up on conflicts.
  static constexpr int kTransactionAttempts = 5;
  // Runs `body`, which reads through the transaction and queues writes on it, then commits
  // those writes in one atomic step provided nothing the body read has changed meanwhile
  // (also by other processes). On such a conflict the body runs again on a fresh transaction,
  // kTransactionAttempts times in all; then the call fails with BackendError "aborted". A
  // failure of the body or of a read fails the call with nothing written. A body that queues
  // nothing writes nothing.
  toolkit::Future<void> runTransaction(
      std::function<toolkit::Future<void>(Transaction&)> body) const;

 private:
  std::shared_ptr<detail::DocumentsChannel> channel_;
};

// A new document id: 20 characters of [A-Za-z0-9] from the system's secure random source.
using document::generateDocumentId;

}  // namespace backend
