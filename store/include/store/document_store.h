#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "store/error.h"
#include "store/path.h"
#include "store/value.h"

namespace store {

// One read of one document. A document that does not exist has exists == false and no data.
struct DocumentSnapshot {
  DocumentPath path{std::vector<std::string>{"_", "_"}};
  bool exists = false;
  Map data{};
  // True while a local write is not yet committed; its server timestamps then read as null.
  bool hasPendingWrites = false;

  const std::string& id() const { return path.id(); }
  const Value* get(const FieldPath& field) const;   // nullptr when absent
  const Value* get(std::string_view dotted) const;  // throws on an invalid field path
};

// The whole result of a query, in query order.
struct QuerySnapshot {
  std::vector<DocumentSnapshot> docs{};
  bool hasPendingWrites = false;
};

enum class Direction { kAscending, kDescending };

// An equality filter; numbers compare by value (1 matches 1.0).
struct Filter {
  FieldPath field{std::vector<std::string>{"_"}};
  Value value{};
};

struct OrderBy {
  FieldPath field{std::vector<std::string>{"_"}};
  Direction direction = Direction::kAscending;
};

// A query on one collection. Results are ordered by orderBy with ties broken by document id
// in the same direction, or by ascending id without an orderBy. A document lacking the
// ordered field is left out of the results and of the count. startAfter continues after the
// snapshot's (ordered value, id); the snapshot need not match the filters.
struct Query {
  CollectionPath collection{std::vector<std::string>{"_"}};
  std::vector<Filter> filters{};
  std::optional<OrderBy> orderBy{};
  std::optional<int64_t> limit{};  // must be positive
  std::optional<DocumentSnapshot> startAfter{};
};

// Field paths and their new values for an update; values may be sentinels.
using FieldUpdates = std::vector<std::pair<FieldPath, Value>>;

// One write of an atomic batch.
struct Write {
  enum class Kind { kSet, kUpdate, kDelete };
  Kind kind = Kind::kSet;
  DocumentPath path{std::vector<std::string>{"_", "_"}};
  Map data{};              // kSet
  FieldUpdates updates{};  // kUpdate
};

// Callbacks of a document listener. Called on the store's listener thread, one at a time.
struct DocumentListener {
  std::function<void(const DocumentSnapshot&)> onSnapshot{};
  std::function<void(const StoreError&)> onError{};  // the listener stops after an error
};

// Callbacks of a query listener. Called on the store's listener thread, one at a time.
struct QueryListener {
  std::function<void(const QuerySnapshot&)> onSnapshot{};
  std::function<void(const StoreError&)> onError{};  // the listener stops after an error
};

// Owns one live listener; cancels it when destroyed. After cancel() returns no callback of
// the listener starts any more (a callback may cancel its own listener). Move-only.
class ListenerRegistration {
 public:
  ListenerRegistration() = default;
  explicit ListenerRegistration(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ListenerRegistration(ListenerRegistration&& other) noexcept
      : cancel_(std::exchange(other.cancel_, nullptr)) {}
  ListenerRegistration& operator=(ListenerRegistration&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;
  ~ListenerRegistration() { cancel(); }

  void cancel() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }
  bool active() const { return cancel_ != nullptr; }

 private:
  std::function<void()> cancel_;
};

// The document database seen by the backend plugins. Every method may be called from any
// thread; each write is atomic and durable once it returns. Failures throw StoreError.
class DocumentStore {
 public:
  virtual ~DocumentStore() = default;

  virtual DocumentSnapshot get(const DocumentPath& path) = 0;
  virtual QuerySnapshot query(const Query& query) = 0;
  virtual int64_t count(const Query& query) = 0;  // honours filters, order, cursor and limit

  // Replaces the whole document (sentinels allowed except field delete).
  virtual void set(const DocumentPath& path, const Map& data) = 0;
  // Changes the named fields; dotted paths create missing maps. kNotFound when missing.
  virtual void update(const DocumentPath& path, const FieldUpdates& updates) = 0;
  // Deleting a missing document succeeds.
  virtual void deleteDocument(const DocumentPath& path) = 0;
  // Sets a new document under a generated 20-character id and returns its path.
  virtual DocumentPath add(const CollectionPath& collection, const Map& data) = 0;
  // Applies all writes or none, in one transaction (seeding, tools).
  virtual void commit(const std::vector<Write>& writes) = 0;
  // As commit, but only while every document in `reads` is still as read (existence and
  // data); otherwise writes nothing and throws kAborted. The check and the writes are one
  // transaction, also against other processes: the commit of a read-decide-write step.
  virtual void commit(const std::vector<Write>& writes,
                      const std::vector<DocumentSnapshot>& reads) = 0;

  // The first snapshot comes soon after the call, then one after every change that alters
  // the document or the result, including changes written by other processes.
  virtual ListenerRegistration listen(const DocumentPath& path, DocumentListener listener) = 0;
  virtual ListenerRegistration listen(const Query& query, QueryListener listener) = 0;
};

}  // namespace store
