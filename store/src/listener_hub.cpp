/*
 * One dispatcher thread drains a queue of tasks: committed key sets, uncommitted overlays, and a
 * new listener's first read. Adjacent committed tasks are merged, and each affected listener is
 * read again under the database lock, with the overlay supplying pending documents. The result is
 * fingerprinted, and the listener is called only when the fingerprint differs from the last one
 * delivered. listenersMutex_ guards the registry and queueMutex_ the queue, while a listener's
 * callMutex is held during its callbacks so that cancelling can wait for them. Tasks still queued
 * when stop runs are never processed.
 */
#include "listener_hub.h"

#include <cstdio>
#include <vector>

#include "codec.h"
#include "document_reads.h"
#include "query_plan.h"

namespace store::detail {

namespace {

// What a listener was shown: equal fingerprints, nothing new to deliver.
std::string fingerprint(const std::vector<Row>& rows, bool pending) {
  // Each row adds its id, a NUL, its encoded data and a pending flag, so a pending row "a" gives
  // "P", "a", NUL, the encoding, then "\1".
  std::string f(pending ? "P" : "C");
  for (const auto& r : rows) {
    f += r.id;
    f.push_back('\0');
    f += encodeDocument(r.data);
    f += r.pending ? "\1" : "\2";
  }
  return f;
}

}  // namespace

void ListenerHub::start() {
  dispatcher_ = std::thread([this] { dispatchLoop(); });
  dispatcherId_ = dispatcher_.get_id();
}

void ListenerHub::stop() {
  {
    std::lock_guard lock(queueMutex_);
    // A second call returns here, so the thread is joined only once.
    if (stopping_) return;
    stopping_ = true;
  }
  queueCv_.notify_all();
  if (dispatcher_.joinable()) dispatcher_.join();
}

bool ListenerHub::hasListeners() {
  std::lock_guard lock(listenersMutex_);
  return !listeners_.empty();
}

void ListenerHub::committed(std::set<DocKey> changed, bool everything) {
  if (!hasListeners()) return;
  Task t;
  t.changed = std::move(changed);
  t.everything = everything;
  enqueue(std::move(t));
}

// Queued even with no listeners.
void ListenerHub::showPending(Overlay overlay) {
  Task t;
  t.overlay = std::move(overlay);
  enqueue(std::move(t));
}

void ListenerHub::enqueue(Task t) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(t));
  }
  queueCv_.notify_one();
}

void ListenerHub::dispatchLoop() {
  while (true) {
    Task task;
    {
      std::unique_lock lock(queueMutex_);
      queueCv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      task = std::move(queue_.front());
      // Merging stops at an overlay or a first-snapshot task, so these keep their place: a queue
      // of commit{A}, commit{B}, overlay, commit{C} runs as {A,B}, the overlay, then {C}; merging
      // is harmless because each listener reads its whole result again.
      queue_.pop_front();
      // Consecutive committed changes are read once.
      while (!task.overlay && !task.initialListener && !queue_.empty() && !queue_.front().overlay &&
             !queue_.front().initialListener) {
        // Keys already present stay behind in the source set and are dropped with it.
        task.changed.merge(queue_.front().changed);
        task.everything |= queue_.front().everything;
        queue_.pop_front();
      }
    }
    std::vector<std::shared_ptr<ListenerState>> targets;
    {
      std::lock_guard lock(listenersMutex_);
      for (const auto& [id, l] : listeners_) {
        if (task.initialListener) {
          if (id == task.initialListener) targets.push_back(l);
          continue;
        }
        // Targets are collected under the lock and called outside it, so a callback can add or
        // remove listeners.
        if (task.everything || affects(*l, task)) targets.push_back(l);
      }
    }
    for (const auto& l : targets)
      deliver(*l, task.overlay ? &*task.overlay : nullptr);
  }
}

bool ListenerHub::affects(const ListenerState& l, const Task& task) {
  // A document listener matches on collection and id; a query listener matches on collection
  // alone.
  auto touches = [&](const DocKey& k) {
    if (l.doc) return k.coll == l.collection && k.id == l.doc->id();
    return k.coll == l.collection;
  };
  for (const auto& k : task.changed)
    if (touches(k)) return true;
  if (task.overlay)
    for (const auto& [k, p] : *task.overlay)
      if (touches(k)) return true;
  return false;
}

void ListenerHub::deliver(ListenerState& l, const Overlay* overlay) {
  if (l.cancelled) return;
  std::optional<DocumentSnapshot> docSnap;
  std::optional<QuerySnapshot> querySnap;
  std::string print;
  try {
    if (l.doc) {
      DocumentSnapshot snap;
      snap.path = *l.doc;
      const PendingDoc* p = nullptr;
      if (overlay) {
        auto it = overlay->find({l.collection, l.doc->id()});
        if (it != overlay->end()) p = &it->second;
      }
      std::optional<Map> data;
      if (p) {
        data = p->data;
        // A deletion in the overlay shows as missing; the document counts as pending only while
        // server timestamps are unresolved.
        snap.hasPendingWrites = !p->pendingFields.empty();
      } else {
        std::lock_guard lock(db_.mutex);
        data = readDocument(db_.conn, l.collection, l.doc->id());
      }
      snap.exists = data.has_value();
      if (data) snap.data = std::move(*data);
      // Built a character at a time: GCC 12 warns falsely (-Wrestrict) on a literal plus a
      // string.
      print.assign(1, snap.exists ? 'E' : 'N');
      print.push_back(snap.hasPendingWrites ? 'P' : 'C');
      print += encodeDocument(snap.data);
      docSnap = std::move(snap);
    } else {
      Plan plan = makePlan(*l.query);
      std::vector<Row> rows;
      {
        std::lock_guard lock(db_.mutex);
        rows = evaluate(db_, plan, overlay);
      }
      QuerySnapshot snap;
      for (auto& r : rows) {
        snap.hasPendingWrites |= r.pending;
      }
      // Fingerprinted before the rows' data is moved into the snapshots.
      print = fingerprint(rows, snap.hasPendingWrites);
      CollectionPath coll = l.query->collection;
      for (auto& r : rows) {
        snap.docs.push_back(makeSnapshot(coll.doc(r.id), std::move(r.data), r.pending));
      }
      querySnap = std::move(snap);
    }
  } catch (const StoreError& e) {
    std::lock_guard call(l.callMutex);
    // A read error cancels the listener for good, and the exchange lets onError run at most once.
    if (l.cancelled.exchange(true)) return;
    auto& onError = l.doc ? l.docCallbacks.onError : l.queryCallbacks.onError;
    try {
      if (onError) onError(e);
    } catch (...) {
      std::fprintf(stderr, "store: a listener error callback threw\n");
    }
    return;
  }
  // The first delivery always calls, even for an empty result; later ones call only when the
  // fingerprint changed.
  if (l.delivered && print == l.last) return;
  l.delivered = true;
  l.last = std::move(print);
  std::lock_guard call(l.callMutex);
  if (l.cancelled) return;
  // A throwing callback must not take the listener thread, and every other listener, down.
  try {
    if (docSnap && l.docCallbacks.onSnapshot) l.docCallbacks.onSnapshot(*docSnap);
    if (querySnap && l.queryCallbacks.onSnapshot) l.queryCallbacks.onSnapshot(*querySnap);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store: a listener callback threw: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "store: a listener callback threw\n");
  }
}

ListenerRegistration ListenerHub::add(std::shared_ptr<ListenerState> l) {
  uint64_t id;
  {
    std::lock_guard lock(listenersMutex_);
    id = nextListenerId_++;
    l->id = id;
    listeners_[id] = l;
  }
  Task t;
  t.initialListener = id;
  enqueue(std::move(t));
  std::weak_ptr<ListenerState> weak = l;
  std::weak_ptr<ListenerHub> hub = weak_from_this();
  // Only weak pointers are held, so the registration keeps neither the hub nor the listener alive.
  return ListenerRegistration([hub, weak, id] {
    auto self = hub.lock();
    if (!self) return;  // the store is gone, and its listeners with it
    {
      std::lock_guard lock(self->listenersMutex_);
      self->listeners_.erase(id);
    }
    if (auto l = weak.lock()) {
      // Once cancelled is set and callMutex has been taken and released, no callback of this
      // listener starts; on the dispatcher thread that lock is skipped because the thread may
      // already hold it in the running callback.
      l->cancelled = true;
      // Wait for a running callback, unless it is the caller itself.
      if (std::this_thread::get_id() != self->dispatcherId_) std::lock_guard wait(l->callMutex);
    }
  });
}

}  // namespace store::detail
