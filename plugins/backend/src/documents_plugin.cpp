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

// One write of a transaction's commit.
store::Write decodeWrite(const EncodableValue& value) {
  const auto& map = contract::asMap(value);
  const std::string& kind = contract::requireString(map, wire::key::kKind);
  store::Write write;
  write.path = store::DocumentPath::parse(contract::requireString(map, wire::key::kPath));
  if (kind == wire::write_kind::kSet) {
    write.kind = store::Write::Kind::kSet;
    write.data = codec::decodeMap(contract::requireMap(map, wire::key::kData));
  } else if (kind == wire::write_kind::kUpdate) {
    write.kind = store::Write::Kind::kUpdate;
    write.updates = codec::decodeUpdates(contract::requireMap(map, wire::key::kData));
  } else if (kind == wire::write_kind::kDelete) {
    write.kind = store::Write::Kind::kDelete;
  } else {
    throw contract::MalformedMessage("unknown write kind \"" + kind + "\"");
  }
  return write;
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
  std::uint64_t nextToken = 1;
  std::optional<SerialWorker> worker{std::in_place};
  std::atomic<bool> shuttingDown{false};

  void handle(const MethodCall& call, MethodResult result);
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
              postEvent(weak, post, id, token, wire::event::kError,
                        {{wire::key::kCode, codec::errorCode(e.code())},
                         {wire::key::kMessage, std::string(e.what())}},
                        true);
            },
    };
  }
  void sendEvent(const char* method, EncodableMap args) {
    engine::MethodChannel(host.messenger, wire::kEventsChannel).invokeMethod(method, args);
  }
  void run(MethodResult result, std::function<EncodableValue(store::DocumentStore&)> work) {
    answerFromWorker(*worker, host, weak_from_this(), std::move(result),
                     [this, work = std::move(work)] { return work(stores->documents()); });
  }
  void shutdown() {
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
    auto self = weak.lock();
    if (!self) return;
    auto it = self->listeners.find(id);
    if (it == self->listeners.end() || it->second.token != token) return;
    if (ends) self->listeners.erase(it);
    args.insert(args.begin(), {EncodableValue(wire::key::kListener), EncodableValue(id)});
    self->sendEvent(method, std::move(args));
  });
}

void DocumentsPlugin::Core::listen(
    std::int64_t id,
    std::function<store::ListenerRegistration(store::DocumentStore&, std::uint64_t)> start,
    MethodResult result) {
  if (listeners.count(id) != 0) {
    throw contract::MalformedMessage("listener " + std::to_string(id) + " is already listening");
  }
  const std::uint64_t token = nextToken++;
  listeners[id] = Listener{token, nullptr};
  std::weak_ptr<Core> weak = weak_from_this();
  worker->post([this, weak, id, token, start = std::move(start), result]() mutable {
    std::shared_ptr<store::ListenerRegistration> registration;
    std::optional<engine::MethodError> error;
    try {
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
      const bool wanted = it != self->listeners.end() && it->second.token == token;
      if (error) {
        if (wanted) self->listeners.erase(it);
        result.error(error->code, error->message);
        return;
      }
      // Cancelled before the store answered: the registration goes away with this task.
      if (wanted) it->second.registration = std::move(registration);
      result.success();
    });
  });
}

void DocumentsPlugin::Core::handle(const MethodCall& call, MethodResult result) {
  try {
    const std::string& method = call.method;
    if (method == wire::method::kCancel) {
      const auto& args = contract::asMap(call.arguments);
      listeners.erase(contract::requireInt(args, wire::key::kListener));
      result.success();
      return;
    }
    const auto& args = contract::asMap(call.arguments);
    if (method == wire::method::kGet) {
      auto path = store::DocumentPath::parse(contract::requireString(args, wire::key::kPath));
      run(result, [path](store::DocumentStore& db) { return codec::encodeSnapshot(db.get(path)); });
    } else if (method == wire::method::kQuery) {
      auto query = codec::decodeQuery(contract::require(args, wire::key::kQuery));
      run(result, [query](store::DocumentStore& db) {
        return codec::encodeQuerySnapshot(db.query(query));
      });
    } else if (method == wire::method::kCount) {
      auto query = codec::decodeQuery(contract::require(args, wire::key::kQuery));
      run(result, [query](store::DocumentStore& db) {
        return EncodableValue(static_cast<std::int64_t>(db.count(query)));
      });
    } else if (method == wire::method::kSet) {
      auto path = store::DocumentPath::parse(contract::requireString(args, wire::key::kPath));
      auto data = codec::decodeMap(contract::requireMap(args, wire::key::kData));
      run(result, [path, data](store::DocumentStore& db) {
        db.set(path, data);
        return EncodableValue();
      });
    } else if (method == wire::method::kUpdate) {
      auto path = store::DocumentPath::parse(contract::requireString(args, wire::key::kPath));
      auto updates = codec::decodeUpdates(contract::requireMap(args, wire::key::kData));
      run(result, [path, updates](store::DocumentStore& db) {
        db.update(path, updates);
        return EncodableValue();
      });
    } else if (method == wire::method::kDelete) {
      auto path = store::DocumentPath::parse(contract::requireString(args, wire::key::kPath));
      run(result, [path](store::DocumentStore& db) {
        db.deleteDocument(path);
        return EncodableValue();
      });
    } else if (method == wire::method::kAdd) {
      auto collection =
          store::CollectionPath::parse(contract::requireString(args, wire::key::kCollection));
      auto data = codec::decodeMap(contract::requireMap(args, wire::key::kData));
      run(result, [collection, data](store::DocumentStore& db) {
        return EncodableValue(db.add(collection, data).str());
      });
    } else if (method == wire::method::kCommit) {
      std::vector<store::DocumentSnapshot> reads;
      for (const EncodableValue& read : contract::requireList(args, wire::key::kReads))
        reads.push_back(codec::decodeSnapshot(read));
      std::vector<store::Write> writes;
      for (const EncodableValue& write : contract::requireList(args, wire::key::kWrites))
        writes.push_back(decodeWrite(write));
      run(result, [reads = std::move(reads), writes = std::move(writes)](store::DocumentStore& db) {
        db.commit(writes, reads);
        return EncodableValue();
      });
    } else if (method == wire::method::kListenDocument) {
      const std::int64_t id = contract::requireInt(args, wire::key::kListener);
      auto path = store::DocumentPath::parse(contract::requireString(args, wire::key::kPath));
      listen(
          id,
          [this, id, path](store::DocumentStore& db, std::uint64_t token) {
            auto cb = listenerCallbacks<store::DocumentSnapshot>(
                id, token, wire::event::kDocumentSnapshot, &codec::encodeSnapshot);
            return db.listen(
                path, store::DocumentListener{std::move(cb.onSnapshot), std::move(cb.onError)});
          },
          result);
    } else if (method == wire::method::kListenQuery) {
      const std::int64_t id = contract::requireInt(args, wire::key::kListener);
      auto query = codec::decodeQuery(contract::require(args, wire::key::kQuery));
      listen(
          id,
          [this, id, query](store::DocumentStore& db, std::uint64_t token) {
            auto cb = listenerCallbacks<store::QuerySnapshot>(
                id, token, wire::event::kQuerySnapshot, &codec::encodeQuerySnapshot);
            return db.listen(query,
                             store::QueryListener{std::move(cb.onSnapshot), std::move(cb.onError)});
          },
          result);
    } else {
      result.notImplemented();
    }
  } catch (...) {
    answerCurrentException(result);
  }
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
  core_->shutdown();
}

}  // namespace plugins
