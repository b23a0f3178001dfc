#include "store/sqlite_document_store.h"

#include <sys/random.h>

#include <mutex>

#include "batch_writer.h"
#include "change_follower.h"
#include "database.h"
#include "document_reads.h"
#include "listener_hub.h"
#include "query_plan.h"
#include "schema.h"
#include "write_transforms.h"

namespace store {

using detail::Plan;
using detail::Row;

namespace {

uint64_t randomOrigin() {
  uint64_t v = 0;
  while (getrandom(&v, sizeof v, 0) != sizeof v) {
  }
  return v;
}

}  // namespace

// Wires the parts: the database (schema, indexes, reads), the batch writer, the listeners
// and the follower of other processes' commits.
struct SqliteDocumentStore::Impl {
  uint64_t origin = randomOrigin();  // this store's mark on its change-log entries
  detail::Database db;               // the connection every read and write goes through
  detail::BatchWriter writer{db, origin};
  std::shared_ptr<detail::ListenerHub> listeners = std::make_shared<detail::ListenerHub>(db);
  std::unique_ptr<detail::ChangeFollower> follower;  // made once the database is open

  ~Impl() { stop(); }

  void stop() {
    if (follower) follower->stop();
    listeners->stop();
  }

  void applyBatch(const std::vector<Write>& writes,
                  const std::vector<DocumentSnapshot>* reads = nullptr) {
    detail::refuseDeletesInSets(writes);
    // A transaction's writes may still be refused: they show only once committed.
    if (detail::hasServerTimestamps(writes) && reads == nullptr && listeners->hasListeners()) {
      if (auto overlay = writer.pendingOverlay(writes)) listeners->showPending(std::move(*overlay));
    }
    std::set<detail::DocKey> changed = writer.commit(writes, reads);
    follower->notifyCommit();  // after the commit: whoever wakes finds it in the change log
    listeners->committed(std::move(changed));
  }
};

SqliteDocumentStore::SqliteDocumentStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqliteDocumentStore::~SqliteDocumentStore() {
  impl_->stop();
}

std::unique_ptr<SqliteDocumentStore> SqliteDocumentStore::open(
    const std::filesystem::path& backendDir, SqliteStoreOptions options) {
  auto impl = std::make_unique<Impl>();
  const std::string file = detail::openDocumentsDb(impl->db.conn, backendDir);
  impl->follower = std::make_unique<detail::ChangeFollower>(backendDir, file, impl->origin,
                                                            options.pollInterval, *impl->listeners);
  {
    std::lock_guard lock(impl->db.mutex);
    impl->db.indexes.declare(options.indexes);
  }
  impl->listeners->start();
  impl->follower->start();
  return std::unique_ptr<SqliteDocumentStore>(new SqliteDocumentStore(std::move(impl)));
}

DocumentSnapshot SqliteDocumentStore::get(const DocumentPath& path) {
  DocumentSnapshot snap;
  snap.path = path;
  std::lock_guard lock(impl_->db.mutex);
  if (auto data = detail::readDocument(impl_->db.conn, path.parent().str(), path.id())) {
    snap.exists = true;
    snap.data = std::move(*data);
  }
  return snap;
}

QuerySnapshot SqliteDocumentStore::query(const Query& q) {
  Plan plan = detail::makePlan(q);
  std::vector<Row> rows;
  {
    std::lock_guard lock(impl_->db.mutex);
    rows = detail::runPlan(impl_->db, plan, plan.limit);
  }
  QuerySnapshot snap;
  snap.docs.reserve(rows.size());
  for (auto& r : rows) {
    snap.docs.push_back(detail::makeSnapshot(q.collection.doc(r.id), std::move(r.data), false));
  }
  return snap;
}

int64_t SqliteDocumentStore::count(const Query& q) {
  Plan plan = detail::makePlan(q);
  std::lock_guard lock(impl_->db.mutex);
  return detail::countPlan(impl_->db, plan);
}

void SqliteDocumentStore::set(const DocumentPath& path, const Map& data) {
  Write w;
  w.kind = Write::Kind::kSet;
  w.path = path;
  w.data = data;
  std::vector<Write> writes;
  writes.push_back(std::move(w));
  impl_->applyBatch(writes);
}

void SqliteDocumentStore::update(const DocumentPath& path, const FieldUpdates& updates) {
  Write w;
  w.kind = Write::Kind::kUpdate;
  w.path = path;
  w.updates = updates;
  std::vector<Write> writes;
  writes.push_back(std::move(w));
  impl_->applyBatch(writes);
}

void SqliteDocumentStore::deleteDocument(const DocumentPath& path) {
  Write w;
  w.kind = Write::Kind::kDelete;
  w.path = path;
  std::vector<Write> writes;
  writes.push_back(std::move(w));
  impl_->applyBatch(writes);
}

DocumentPath SqliteDocumentStore::add(const CollectionPath& collection, const Map& data) {
  DocumentPath path = collection.doc(generateDocumentId());
  set(path, data);
  return path;
}

void SqliteDocumentStore::commit(const std::vector<Write>& writes) {
  if (!writes.empty()) impl_->applyBatch(writes);
}

void SqliteDocumentStore::commit(const std::vector<Write>& writes,
                                 const std::vector<DocumentSnapshot>& reads) {
  // Nothing written, nothing to protect: the reads need no check.
  if (!writes.empty()) impl_->applyBatch(writes, &reads);
}

ListenerRegistration SqliteDocumentStore::listen(const DocumentPath& path,
                                                 DocumentListener listener) {
  auto l = std::make_shared<detail::ListenerState>();
  l->doc = path;
  l->collection = path.parent().str();
  l->docCallbacks = std::move(listener);
  return impl_->listeners->add(std::move(l));
}

ListenerRegistration SqliteDocumentStore::listen(const Query& query, QueryListener listener) {
  auto l = std::make_shared<detail::ListenerState>();
  l->query = query;
  l->collection = query.collection.str();
  l->queryCallbacks = std::move(listener);
  return impl_->listeners->add(std::move(l));
}

}  // namespace store
