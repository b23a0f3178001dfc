/*
 * Serves the documents channel against the shared document store. Each call is decoded into a
 * typed request on the main thread, so a malformed one is answered at once; store work then runs
 * as a task on the core's single worker in arrival order, and answerFromWorker brings the answer
 * back to the main thread. Listeners live in a main-thread map keyed by the app's id, each with a
 * token from a counter, and store callbacks post events back to the main thread, where the token
 * decides whether they still count. The destructor removes the channel handler, then shuts the
 * core down.
 */
#include "plugins/backend/documents_plugin.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>

#include "async_answer.h"
#include "codec.h"
#include "contract/documents.h"
#include "serial_worker.h"

namespace plugins {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

namespace wire = contract::documents;

namespace {

// The typed requests of the documents channel, one per argument shape. Each decode function
// reads a call's arguments through the contract's reader: a malformed call throws
// MalformedMessage (answered bad-request), a malformed path or field StoreError.

struct PathRequest {  // get, delete
  store::DocumentPath path;
};
struct QueryRequest {  // query, count
  store::Query query;
};
struct SetRequest {
  store::DocumentPath path;
  store::Map data;
};
struct UpdateRequest {
  store::DocumentPath path;
  store::FieldUpdates updates;
};
struct AddRequest {
  store::CollectionPath collection;
  store::Map data;
};
struct CommitRequest {
  // Snapshots of what the transaction read, handed to the store's commit beside the writes.
  std::vector<store::DocumentSnapshot> reads;
  std::vector<store::Write> writes;
};
struct ListenDocumentRequest {
  // The app's id for this listener, added to every event it gets and used to cancel it.
  std::int64_t listener;
  store::DocumentPath path;
};
struct ListenQueryRequest {
  std::int64_t listener;
  store::Query query;
};
struct CancelRequest {
  std::int64_t listener;
};

// Every request names a document by this key; parse throws StoreError for a malformed path.
store::DocumentPath requirePath(const EncodableMap& args) {
  return store::DocumentPath::parse(contract::requireString(args, wire::key::kPath));
}

PathRequest decodePathRequest(const EncodableValue& arguments) {
  return {requirePath(contract::asMap(arguments))};
}

QueryRequest decodeQueryRequest(const EncodableValue& arguments) {
  return {codec::decodeQuery(contract::require(contract::asMap(arguments), wire::key::kQuery))};
}

SetRequest decodeSet(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  auto path = requirePath(args);
  return {std::move(path), codec::decodeMap(contract::requireMap(args, wire::key::kData))};
}

UpdateRequest decodeUpdate(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  auto path = requirePath(args);
  return {std::move(path), codec::decodeUpdates(contract::requireMap(args, wire::key::kData))};
}

AddRequest decodeAdd(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  auto collection =
      store::CollectionPath::parse(contract::requireString(args, wire::key::kCollection));
  return {std::move(collection), codec::decodeMap(contract::requireMap(args, wire::key::kData))};
}

// One write of a transaction's commit.
store::Write decodeWrite(const EncodableValue& value) {
  const auto& map = contract::asMap(value);
  // A write's path is required for every kind, even delete, and kind decides whether data is read
  // as a full map (set) or as field updates (update).
  const std::string& kind = contract::requireString(map, wire::key::kKind);
  store::Write write;
  write.path = requirePath(map);
  if (kind == wire::write_kind::kSet) {
    write.kind = store::Write::Kind::kSet;
    write.data = codec::decodeMap(contract::requireMap(map, wire::key::kData));
  } else if (kind == wire::write_kind::kUpdate) {
    write.kind = store::Write::Kind::kUpdate;
    write.updates = codec::decodeUpdates(contract::requireMap(map, wire::key::kData));
  } else if (kind == wire::write_kind::kDelete) {
    write.kind = store::Write::Kind::kDelete;
  } else {
    // An unknown kind fails the whole commit before any of it reaches the store.
    throw contract::MalformedMessage("unknown write kind \"" + kind + "\"");
  }
  return write;
}

CommitRequest decodeCommit(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  CommitRequest request;
  // Reads are decoded before writes; the first bad item of either list throws and nothing is
  // posted.
  for (const EncodableValue& read : contract::requireList(args, wire::key::kReads))
    request.reads.push_back(codec::decodeSnapshot(read));
  for (const EncodableValue& write : contract::requireList(args, wire::key::kWrites))
    request.writes.push_back(decodeWrite(write));
  return request;
}

ListenDocumentRequest decodeListenDocument(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  const std::int64_t listener = contract::requireInt(args, wire::key::kListener);
  return {listener, requirePath(args)};
}

ListenQueryRequest decodeListenQuery(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  const std::int64_t listener = contract::requireInt(args, wire::key::kListener);
  return {listener, codec::decodeQuery(contract::require(args, wire::key::kQuery))};
}

CancelRequest decodeCancel(const EncodableValue& arguments) {
  return {contract::requireInt(contract::asMap(arguments), wire::key::kListener)};
}

}  // namespace

struct DocumentsPlugin::Core : std::enable_shared_from_this<DocumentsPlugin::Core> {
  // One live listener of the app. `token` tells a registration apart from a later listener
  // that happens to reuse the id, so late callbacks of a cancelled one are dropped.
  struct Listener {
    std::uint64_t token = 0;
    std::shared_ptr<store::ListenerRegistration> registration;  // empty until the store answers
  };

  Core(const PluginHost& h, std::shared_ptr<BackendStores> s) : host(h), stores(std::move(s)) {}

  PluginHost host;
  std::shared_ptr<BackendStores> stores;
  std::map<std::int64_t, Listener> listeners;  // main thread only
  // Starts at 1 and only grows, so each listen call gets a token no earlier registration had.
  std::uint64_t nextToken = 1;
  // Held in an optional so shutdown can join it at a chosen point, after the listeners are
  // cleared.
  std::optional<SerialWorker> worker{std::in_place};
  // Written on the main thread in shutdown and read by listen tasks on the worker, hence atomic.
  std::atomic<bool> shuttingDown{false};

  void handle(const MethodCall& call, MethodResult result);
  void listenDocument(ListenDocumentRequest request, MethodResult result);
  void listenQuery(ListenQueryRequest request, MethodResult result);
  void listen(
      std::int64_t id,
      std::function<store::ListenerRegistration(store::DocumentStore&, std::uint64_t token)> start,
      MethodResult result);
  // Store thread -> main thread: deliver one event if the listener is still the one wanted.
  // Captures no plugin pointer: store callbacks may outlive the plugin by a moment.
  static void postEvent(const std::weak_ptr<Core>& weak,
                        const std::function<void(std::function<void()>)>& post, std::int64_t id,
                        std::uint64_t token, const char* method, EncodableMap args, bool ends);
  template <class Snapshot>
  auto listenerCallbacks(std::int64_t id, std::uint64_t token, const char* method,
                         EncodableValue (*encode)(const Snapshot&)) {
    struct Callbacks {
      std::function<void(const Snapshot&)> onSnapshot;
      std::function<void(const store::StoreError&)> onError;
    };
    std::weak_ptr<Core> weak = weak_from_this();
    auto post = host.postToMainThread;
    return Callbacks{
        .onSnapshot =
            [weak, post, id, token, method, encode](const Snapshot& s) {
              postEvent(weak, post, id, token, method, {{wire::key::kSnapshot, encode(s)}}, false);
            },
        .onError =
            [weak, post, id, token](const store::StoreError& e) {
              // A store error ends the listener: ends=true erases its entry before the event goes
              // out, so any later callback of the same registration finds no entry and is dropped.
              postEvent(weak, post, id, token, wire::event::kError,
                        {{wire::key::kCode, codec::errorCode(e.code())},
                         {wire::key::kMessage, std::string(e.what())}},
                        true);
            },
    };
  }
  void sendEvent(const char* method, EncodableMap args) {
    // Events go out on their own channel rather than as answers to a call, so one listener can
    // receive many of them.
    engine::MethodChannel(host.messenger, wire::kEventsChannel).invokeMethod(method, args);
  }
  void run(MethodResult result, std::function<EncodableValue(store::DocumentStore&)> work) {
    // The store is fetched inside the task, so the first call opens it on the worker rather than
    // blocking the main thread.
    answerFromWorker(*worker, host, weak_from_this(), std::move(result),
                     [this, work = std::move(work)] { return work(stores->documents()); });
  }
  void shutdown() {
    // Set before the worker joins, so a listen task on the worker stops its new registration
    // instead of handing it to a core that is going away.
    shuttingDown = true;
    listeners.clear();  // cancels every registration
    worker.reset();     // runs what is queued, then joins
  }
};

void DocumentsPlugin::Core::postEvent(const std::weak_ptr<Core>& weak,
                                      const std::function<void(std::function<void()>)>& post,
                                      std::int64_t id, std::uint64_t token, const char* method,
                                      EncodableMap args, bool ends) {
  post([weak, id, token, method, args = std::move(args), ends]() mutable {
    // Runs on the main thread; the lock fails once the core has been destroyed.
    auto self = weak.lock();
    if (!self) return;
    auto it = self->listeners.find(id);
    // Example: listener 7 listens with token 3, is cancelled and listens again with token 4; a
    // late snapshot of token 3 finds token 4 and is dropped.
    if (it == self->listeners.end() || it->second.token != token) return;
    if (ends) self->listeners.erase(it);
    // The app tells its listeners apart by the id added here.
    args.insert(args.begin(), {EncodableValue(wire::key::kListener), EncodableValue(id)});
    self->sendEvent(method, std::move(args));
  });
}

void DocumentsPlugin::Core::listen(
    std::int64_t id,
    std::function<store::ListenerRegistration(store::DocumentStore&, std::uint64_t)> start,
    MethodResult result) {
  // A duplicate id throws on the main thread from handle, so it is answered bad-request and the
  // running listener stays.
  if (listeners.count(id) != 0) {
    throw contract::MalformedMessage("listener " + std::to_string(id) + " is already listening");
  }
  const std::uint64_t token = nextToken++;
  // The entry exists before the store answers, so a cancel arriving meanwhile erases it and the
  // reply below sees the token gone.
  listeners[id] = Listener{token, nullptr};
  std::weak_ptr<Core> weak = weak_from_this();
  worker->post([this, weak, id, token, start = std::move(start), result]() mutable {
    std::shared_ptr<store::ListenerRegistration> registration;
    std::optional<engine::MethodError> error;
    try {
      // start builds the callbacks for this token and registers them; if it throws, the error is
      // carried to the main thread instead of a registration.
      registration =
          std::make_shared<store::ListenerRegistration>(start(stores->documents(), token));
    } catch (...) {
      error = codec::describeCurrentException();
    }
    // A plugin on its way out takes no new listener: stop it here, while the store surely
    // still exists, rather than in a task the loop may never run.
    if (shuttingDown) registration.reset();
    host.postToMainThread([weak, id, token, registration = std::move(registration),
                           error = std::move(error), result = std::move(result)]() mutable {
      auto self = weak.lock();
      if (!self) return;
      auto it = self->listeners.find(id);
      // wanted is false when the entry was cancelled, or replaced by a newer listen with the same
      // id.
      const bool wanted = it != self->listeners.end() && it->second.token == token;
      if (error) {
        // A failed registration frees its id so the app can listen with it again.
        if (wanted) self->listeners.erase(it);
        result.error(error->code, error->message);
        return;
      }
      // Cancelled before the store answered: the registration goes away with this task.
      if (wanted) it->second.registration = std::move(registration);
      // The call succeeds even if the listener was cancelled meanwhile; the cancel was already
      // answered on its own.
      result.success();
    });
  });
}

void DocumentsPlugin::Core::handle(const MethodCall& call, MethodResult result) {
  try {
    const std::string& method = call.method;
    const EncodableValue& args = call.arguments;
    // Each branch decodes its request before calling run, so a malformed call throws into the
    // catch below and never becomes a worker task; the lambda owns the decoded request.
    if (method == wire::method::kGet) {
      run(result, [r = decodePathRequest(args)](store::DocumentStore& db) {
        return codec::encodeSnapshot(db.get(r.path));
      });
    } else if (method == wire::method::kQuery) {
      run(result, [r = decodeQueryRequest(args)](store::DocumentStore& db) {
        return codec::encodeQuerySnapshot(db.query(r.query));
      });
    } else if (method == wire::method::kCount) {
      run(result, [r = decodeQueryRequest(args)](store::DocumentStore& db) {
        return EncodableValue(static_cast<std::int64_t>(db.count(r.query)));
      });
    } else if (method == wire::method::kSet) {
      run(result, [r = decodeSet(args)](store::DocumentStore& db) {
        db.set(r.path, r.data);
        return EncodableValue();
      });
    } else if (method == wire::method::kUpdate) {
      run(result, [r = decodeUpdate(args)](store::DocumentStore& db) {
        db.update(r.path, r.updates);
        return EncodableValue();
      });
    } else if (method == wire::method::kDelete) {
      run(result, [r = decodePathRequest(args)](store::DocumentStore& db) {
        db.deleteDocument(r.path);
        return EncodableValue();
      });
    } else if (method == wire::method::kAdd) {
      run(result, [r = decodeAdd(args)](store::DocumentStore& db) {
        // The answer is the path of the document the store created, as a string.
        return EncodableValue(db.add(r.collection, r.data).str());
      });
    } else if (method == wire::method::kCommit) {
      run(result, [r = decodeCommit(args)](store::DocumentStore& db) {
        db.commit(r.writes, r.reads);
        return EncodableValue();
      });
    } else if (method == wire::method::kListenDocument) {
      auto request = decodeListenDocument(args);
      listenDocument(std::move(request), result);
    } else if (method == wire::method::kListenQuery) {
      auto request = decodeListenQuery(args);
      listenQuery(std::move(request), result);
    } else if (method == wire::method::kCancel) {
      // Erasing destroys the listener's registration, if the store has answered yet; an unknown id
      // erases nothing and still succeeds.
      listeners.erase(decodeCancel(args).listener);
      result.success();
    } else {
      result.notImplemented();
    }
  } catch (...) {
    answerCurrentException(result);
  }
}

void DocumentsPlugin::Core::listenDocument(ListenDocumentRequest request, MethodResult result) {
  const std::int64_t id = request.listener;
  listen(
      id,
      [this, id, path = std::move(request.path)](store::DocumentStore& db, std::uint64_t token) {
        auto cb = listenerCallbacks<store::DocumentSnapshot>(
            id, token, wire::event::kDocumentSnapshot, &codec::encodeSnapshot);
        return db.listen(path,
                         store::DocumentListener{std::move(cb.onSnapshot), std::move(cb.onError)});
      },
      std::move(result));
}

void DocumentsPlugin::Core::listenQuery(ListenQueryRequest request, MethodResult result) {
  const std::int64_t id = request.listener;
  listen(
      id,
      [this, id, query = std::move(request.query)](store::DocumentStore& db, std::uint64_t token) {
        auto cb = listenerCallbacks<store::QuerySnapshot>(id, token, wire::event::kQuerySnapshot,
                                                          &codec::encodeQuerySnapshot);
        return db.listen(query,
                         store::QueryListener{std::move(cb.onSnapshot), std::move(cb.onError)});
      },
      std::move(result));
}

DocumentsPlugin::DocumentsPlugin(const PluginHost& host, std::shared_ptr<BackendStores> stores)
    : core_(std::make_shared<Core>(host, std::move(stores))) {
  engine::MethodChannel(host.messenger, wire::kChannel)
      .setMethodCallHandler([core = core_.get()](const MethodCall& call, MethodResult result) {
        core->handle(call, std::move(result));
      });
}

DocumentsPlugin::~DocumentsPlugin() {
  engine::MethodChannel(core_->host.messenger, wire::kChannel).setMethodCallHandler({});
  // shutdown cancels listeners and joins the worker while the core still holds stores, so queued
  // tasks finish against a live store.
  core_->shutdown();
}

}  // namespace plugins
