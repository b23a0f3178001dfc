#pragma once

// The store's live listeners and the one thread that calls them: after a change (a local
// commit, a pending batch, another process's commit seen by the follower) each listener it can
// affect is read again and called when its result differs from what it last delivered.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "database.h"
#include "document_rows.h"
#include "store/document_store.h"

namespace store::detail {

// One listener of a document or of a query.
struct ListenerState {
  uint64_t id = 0;                     // its key in the hub; set when added
  std::optional<DocumentPath> doc;     // a document listener's document
  std::optional<Query> query;          // a query listener's query
  std::string collection;              // the collection whose changes can affect this listener
  DocumentListener docCallbacks{};     // a document listener's callbacks
  QueryListener queryCallbacks{};      // a query listener's callbacks
  std::mutex callMutex;                // held while a callback runs, so cancel can wait for it
  std::atomic<bool> cancelled{false};  // no callback starts once set
  bool delivered = false;              // listener thread only: something was delivered
  std::string last;                    // listener thread only: the fingerprint delivered last
};

// Thread-safe. Shared so that a registration outliving the store finds it gone.
class ListenerHub : public std::enable_shared_from_this<ListenerHub> {
 public:
  explicit ListenerHub(Database& db) : db_(db) {}
  ~ListenerHub() { stop(); }

  void start();  // starts the listener thread
  void stop();   // ends it, after the callback running now; idempotent

  bool hasListeners();
  // Adds a listener; its first snapshot comes from the listener thread soon after.
  ListenerRegistration add(std::shared_ptr<ListenerState> listener);
  // Committed changes of these documents (`everything`: of unknown ones). Nothing to do, and
  // nothing queued, while there are no listeners.
  void committed(std::set<DocKey> changed, bool everything = false);
  // Shows a batch before it commits to the listeners it affects.
  void showPending(Overlay overlay);

 private:
  // A reason to look at the listeners again.
  struct Task {
    std::set<DocKey> changed{};        // committed changes
    bool everything = false;           // re-read every listener
    std::optional<Overlay> overlay{};  // a batch not committed yet, laid over the stored one
    uint64_t initialListener = 0;      // only this new listener, for its first snapshot
  };

  void enqueue(Task t);
  void dispatchLoop();
  static bool affects(const ListenerState& l, const Task& task);
  void deliver(ListenerState& l, const Overlay* overlay);

  Database& db_;  // the store's, read under its lock

  std::mutex listenersMutex_;                                     // guards the two below
  std::map<uint64_t, std::shared_ptr<ListenerState>> listeners_;  // by id
  uint64_t nextListenerId_ = 1;

  std::mutex queueMutex_;  // guards the queue and stopping_
  std::condition_variable queueCv_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::thread dispatcher_;
  std::thread::id dispatcherId_;  // a callback cancelling itself must not wait for itself
};

}  // namespace store::detail
