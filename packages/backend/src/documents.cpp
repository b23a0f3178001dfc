/*
 * Gives the app references to documents, collections and queries whose calls go to the native
 * plugin over one method channel, while live listeners receive their events over a second channel.
 * All references of one Documents client share a DocumentsChannel: pending calls hold it strongly,
 * while streams hold it weakly, so a client that is gone ends them with an unavailable error. Each
 * stream listen registers a numbered handler in the listeners map, sends that number with its
 * listen call and gets its events routed by it; stopping removes the handler and asks the plugin
 * to cancel. Transactions record reads and queue writes locally, then send both in one commit,
 * which runTransaction retries on conflict.
 */
#include "backend/documents.h"

#include <algorithm>
#include <map>

#include "backend/errors.h"
#include "contract/documents.h"
#include "contract/errors.h"
#include "document/error.h"
#include "document/path.h"
#include "native_stream.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/error.h"
#include "wire.h"

namespace backend {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using toolkit::Future;
namespace docs = contract::documents;

namespace {

// A bad path is the caller's bug and deserves an answer at the line that made it, in the
// client's own error; the plugin checks again before the store sees it.
template <class Check>
void checked(Check check, std::string_view text) {
  // Turns a document::Error from a path or id check into an argument error of this client, keeping
  // its message.
  try {
    check(text);
  } catch (const document::Error& e) {
    throw toolkit::Error(toolkit::ErrorKind::argument, e.what());
  }
}

void checkDocumentPath(std::string_view path) {
  checked(document::checkDocumentPath, path);
}
void checkCollectionPath(std::string_view path) {
  checked(document::checkCollectionPath, path);
}
void checkFieldPath(std::string_view field) {
  checked(document::checkFieldPath, field);
}
void checkId(std::string_view id) {
  checked(document::checkId, id);
}

// With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is returned;
// rooms/r1 gives r1.
std::string lastSegment(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

namespace detail {

// What the references of one Documents client share: the messenger's channels and the live
// listeners, keyed by the id the plugin echoes in every event.
struct DocumentsChannel : std::enable_shared_from_this<DocumentsChannel> {
  using EventHandler = std::function<void(const std::string& method, const EncodableValue& args)>;

  explicit DocumentsChannel(engine::BinaryMessenger& m) : messenger(&m), calls(m, docs::kChannel) {}

  engine::BinaryMessenger* messenger;
  engine::MethodChannel calls;
  std::map<std::int64_t, EventHandler> listeners;
  // Listener numbers start at 1 and only count upward within one channel.
  std::int64_t nextListener = 1;

  void installEventHandler() {
    engine::MethodChannel(*messenger, docs::kEventsChannel)
        .setMethodCallHandler(
            [weak = weak_from_this()](const engine::MethodCall& call, engine::MethodResult result) {
              // The event is acknowledged before any check, so the plugin gets a success even for
              // events that are dropped below.
              result.success();
              auto self = weak.lock();
              // A handler left behind by a destroyed channel ignores every event.
              if (!self) return;
              const auto* args = call.arguments.getIf<EncodableMap>();
              const EncodableValue* id =
                  args ? engine::findInMap(*args, docs::key::kListener) : nullptr;
              // Events without a map argument or an integer listener number cannot be routed and
              // are ignored.
              if (id == nullptr || !id->isInteger()) return;
              // Events of a listener the app has cancelled are dropped here.
              auto it = self->listeners.find(id->asInt64());
              if (it == self->listeners.end()) return;
              auto handler = it->second;  // the handler may end its own listener
              handler(call.method, call.arguments);
            });
  }
  void removeEventHandler() {
    engine::MethodChannel(*messenger, docs::kEventsChannel).setMethodCallHandler({});
  }

  DocumentSnapshot decodeSnapshot(const EncodableValue& wire) {
    // Building the DocumentReference checks the path again, so a malformed path in a reply throws
    // an argument error.
    return DocumentSnapshot(
        DocumentReference(shared_from_this(), wire::stringMember(wire, docs::key::kPath)),
        wire::boolMember(wire, docs::key::kExists),
        wire::decodeMap(wire::member(wire, docs::key::kData)),
        wire::boolMember(wire, docs::key::kPending));
  }
  QuerySnapshot decodeQuerySnapshot(const EncodableValue& wire) {
    const auto* docs = wire::member(wire, docs::key::kDocs).getIf<EncodableList>();
    // A missing or non-list docs member is a bad-response error, and each entry must decode as a
    // document snapshot.
    if (docs == nullptr) throw BackendError("bad-response", "docs is not a list");
    std::vector<DocumentSnapshot> out;
    out.reserve(docs->size());
    for (const auto& doc : *docs)
      out.push_back(decodeSnapshot(doc));
    return QuerySnapshot(std::move(out), wire::boolMember(wire, docs::key::kPending));
  }

  static EncodableValue encodeQuery(const Query& q) {
    EncodableList filters;
    for (const auto& [field, value] : q.filters_) {
      // Each filter is sent as a two-item list of field and encoded value, in the order the where
      // calls added them.
      filters.push_back(EncodableList{field, wire::encode(value)});
    }
    EncodableValue startAfter;
    if (q.startAfter_) {
      // The cursor is sent as a snapshot of an existing document, carrying the path and data that
      // startAfterDocument captured.
      startAfter = EncodableMap{{docs::key::kPath, q.startAfter_->path},
                                {docs::key::kExists, true},
                                {docs::key::kData, wire::encodeMap(q.startAfter_->data)}};
    }
    return EncodableMap{
        {docs::key::kCollection, q.collection_},
        {docs::key::kFilters, std::move(filters)},
        {docs::key::kOrderBy, q.orderBy_ ? EncodableValue(q.orderBy_->first) : EncodableValue()},
        {docs::key::kDescending, q.orderBy_ && q.orderBy_->second},
        {docs::key::kLimit, q.limit_ ? EncodableValue(*q.limit_) : EncodableValue()},
        {docs::key::kStartAfter, std::move(startAfter)},
    };
  }

  // Starts one native listener feeding `controller`; returns its stop.
  template <class T>
  std::function<void()> startListener(const char* method, EncodableMap target,
                                      const char* snapshotMethod,
                                      T (DocumentsChannel::*decode)(const EncodableValue&),
                                      const toolkit::StreamController<T>& controller) {
    const std::int64_t id = nextListener++;
    auto fail = [controller](std::exception_ptr error) {
      // fail reports at most one error: once the controller is closed, later failures are ignored.
      if (controller.isClosed()) return;
      controller.addError(std::move(error));
      controller.close();
    };
    std::weak_ptr<DocumentsChannel> weak = weak_from_this();
    // The handler is registered before the listen call goes out, so an event for this number
    // always finds it.
    listeners[id] = [weak, controller, fail, snapshotMethod, decode, id](
                        const std::string& method, const EncodableValue& args) {
      auto self = weak.lock();
      if (!self || controller.isClosed()) return;
      try {
        // Snapshot events are decoded and added to the stream; any method other than the expected
        // snapshot event and the error event is ignored.
        if (method == snapshotMethod) {
          controller.add(((*self).*decode)(wire::member(args, docs::key::kSnapshot)));
        } else if (method == docs::event::kError) {
          self->listeners.erase(id);  // the plugin has ended it already
          fail(
              std::make_exception_ptr(BackendError(wire::stringMember(args, docs::key::kCode),
                                                   wire::stringMember(args, docs::key::kMessage))));
        }
      } catch (...) {
        // A snapshot that fails to decode ends the stream with that error; unlike the error event,
        // this path leaves the handler for the stop to remove.
        fail(std::current_exception());
      }
    };
    // The plugin receives the listener number together with the target, as the first entry of the
    // arguments.
    target.insert(target.begin(), {EncodableValue(docs::key::kListener), EncodableValue(id)});
    calls.invokeMethod(
        method, target,
        engine::MethodResponse{
            .onSuccess = {},
            .onError =
                [weak, fail, id](const engine::MethodError& error) {
                  // A refused or unhandled listen call removes the handler before failing the
                  // stream, so the later stop sends no cancel.
                  if (auto self = weak.lock()) self->listeners.erase(id);
                  fail(std::make_exception_ptr(wire::toError(error)));
                },
            .onNotImplemented =
                [weak, fail, id, method = std::string(method)] {
                  if (auto self = weak.lock()) self->listeners.erase(id);
                  fail(std::make_exception_ptr(wire::notImplemented(docs::kChannel, method)));
                },
        });
    return [weak, id] {
      auto self = weak.lock();
      // The stop sends a cancel only while the handler is still registered, so running it twice,
      // or after an error event, sends nothing.
      if (!self || self->listeners.erase(id) == 0) return;
      self->calls.invokeMethod(docs::method::kCancel, EncodableMap{{docs::key::kListener, id}});
    };
  }
};

}  // namespace detail

// ---- DocumentReference --------------------------------------------------------------------

DocumentReference::DocumentReference(std::shared_ptr<detail::DocumentsChannel> channel,
                                     std::string path)
    : channel_(std::move(channel)), path_(std::move(path)) {
  // An invalid path throws an argument error here, before any reference exists.
  checkDocumentPath(path_);
  id_ = lastSegment(path_);
}

CollectionReference DocumentReference::parent() const {
  // The parent is the path up to the last slash: rooms/r1/messages/m1 gives rooms/r1/messages.
  return CollectionReference(channel_, path_.substr(0, path_.rfind('/')));
}

CollectionReference DocumentReference::collection(std::string_view id) const {
  // The id must be a single valid segment; it is appended to this document's path.
  checkId(id);
  return CollectionReference(channel_, path_ + "/" + std::string(id));
}

Future<DocumentSnapshot> DocumentReference::get() const {
  // The reply callback holds its own strong copy of the channel, so the snapshot can still be
  // decoded if the Documents client is destroyed while the call is pending.
  auto channel = channel_;
  return wire::call<DocumentSnapshot>(
      channel->calls, docs::method::kGet, EncodableMap{{docs::key::kPath, path_}},
      [channel](const EncodableValue& reply) { return channel->decodeSnapshot(reply); });
}

toolkit::Stream<DocumentSnapshot> DocumentReference::snapshots() const {
  // The stream keeps only a weak pointer, and each listen checks that the client still exists.
  std::weak_ptr<detail::DocumentsChannel> weak = channel_;
  return detail::nativeListenStream<DocumentSnapshot>(
      [weak, path = path_](
          const toolkit::StreamController<DocumentSnapshot>& controller) -> std::function<void()> {
        auto channel = weak.lock();
        if (!channel) {
          controller.addError(
              BackendError(contract::errors::kUnavailable, "the documents client is gone"));
          controller.close();
          return {};
        }
        return channel->startListener<DocumentSnapshot>(
            docs::method::kListenDocument, EncodableMap{{docs::key::kPath, path}},
            docs::event::kDocumentSnapshot, &detail::DocumentsChannel::decodeSnapshot, controller);
      });
}

Future<void> DocumentReference::set(Map data) const {
  return wire::call<void>(
      channel_->calls, docs::method::kSet,
      EncodableMap{{docs::key::kPath, path_}, {docs::key::kData, wire::encodeMap(data)}},
      [](const EncodableValue&) {});
}

Future<void> DocumentReference::update(Map fields) const {
  // Every key of fields is checked as a field path before anything is sent, so one bad key fails
  // the whole update.
  for (const auto& [field, value] : fields)
    checkFieldPath(field);
  return wire::call<void>(
      channel_->calls, docs::method::kUpdate,
      EncodableMap{{docs::key::kPath, path_}, {docs::key::kData, wire::encodeMap(fields)}},
      [](const EncodableValue&) {});
}

Future<void> DocumentReference::deleteDocument() const {
  return wire::call<void>(channel_->calls, docs::method::kDelete,
                          EncodableMap{{docs::key::kPath, path_}}, [](const EncodableValue&) {});
}

// ---- Transactions -------------------------------------------------------------------------

struct Transaction::State {
  EncodableList reads;  // the snapshots as the plugin sent them, first read of each document
  // Holds the paths already in reads, in the same order, so that only the first read of each
  // document is kept.
  std::vector<std::string> readPaths;
  // Holds the queued set, update and delete entries in call order.
  EncodableList writes;
};

Transaction::Transaction(std::shared_ptr<detail::DocumentsChannel> channel)
    : channel_(std::move(channel)), state_(std::make_shared<State>()) {}

Future<DocumentSnapshot> Transaction::get(const DocumentReference& reference) {
  auto channel = channel_;
  return wire::call<DocumentSnapshot>(
      channel->calls, docs::method::kGet, EncodableMap{{docs::key::kPath, reference.path()}},
      [channel, state = state_, path = reference.path()](const EncodableValue& reply) {
        DocumentSnapshot snapshot = channel->decodeSnapshot(reply);
        // A second read of the same document still returns a fresh snapshot but is not recorded,
        // so commit sends the first snapshot the body saw.
        if (std::find(state->readPaths.begin(), state->readPaths.end(), path) ==
            state->readPaths.end()) {
          state->readPaths.push_back(path);
          state->reads.push_back(reply);
        }
        return snapshot;
      });
}

// Writes are only queued; nothing reaches the plugin until commit.
void Transaction::set(const DocumentReference& reference, Map data) {
  state_->writes.push_back(EncodableMap{{docs::key::kKind, docs::write_kind::kSet},
                                        {docs::key::kPath, reference.path()},
                                        {docs::key::kData, wire::encodeMap(data)}});
}

void Transaction::update(const DocumentReference& reference, Map fields) {
  for (const auto& [field, value] : fields)
    checkFieldPath(field);
  state_->writes.push_back(EncodableMap{{docs::key::kKind, docs::write_kind::kUpdate},
                                        {docs::key::kPath, reference.path()},
                                        {docs::key::kData, wire::encodeMap(fields)}});
}

void Transaction::deleteDocument(const DocumentReference& reference) {
  state_->writes.push_back(EncodableMap{{docs::key::kKind, docs::write_kind::kDelete},
                                        {docs::key::kPath, reference.path()},
                                        {docs::key::kData, EncodableMap{}}});
}

Future<void> Transaction::commit() const {
  // With no queued writes nothing is sent, so the recorded reads never reach the plugin and the
  // future completes at once.
  if (state_->writes.empty()) return Future<void>::value();
  return wire::call<void>(
      channel_->calls, docs::method::kCommit,
      EncodableMap{{docs::key::kReads, state_->reads}, {docs::key::kWrites, state_->writes}},
      [](const EncodableValue&) {});
}

Future<void> Documents::runTransaction(std::function<Future<void>(Transaction&)> body) const {
  // The client may go while the attempts run; the channel they need stays with them.
  const std::shared_ptr<detail::DocumentsChannel> channel = channel_;
  for (int attempt = 1;; ++attempt) {
    // Each attempt starts a fresh Transaction, so the reads and writes of a conflicting attempt do
    // not carry over.
    Transaction transaction(channel);
    // An error thrown by body ends the whole run without a retry.
    co_await body(transaction);
    bool conflict = false;
    try {
      co_await transaction.commit();
    } catch (const BackendError& error) {
      // Only an aborted commit is retried, and only until kTransactionAttempts attempts have been
      // made; any other error, or the last conflict, is rethrown.
      if (error.code() != contract::errors::kAborted || attempt >= kTransactionAttempts) throw;
      conflict = true;
    }
    if (!conflict) co_return;
  }
}

// ---- Snapshots ----------------------------------------------------------------------------

DocumentSnapshot::DocumentSnapshot(DocumentReference reference, bool exists, Map data,
                                   bool hasPendingWrites)
    : reference_(std::move(reference)),
      exists_(exists),
      data_(std::move(data)),
      pending_(hasPendingWrites) {}

// ---- Query --------------------------------------------------------------------------------

Query Query::where(std::string_view field, Value isEqualTo) const {
  checkFieldPath(field);
  // Each builder copies the query and changes the copy, so one base query can be reused to build
  // several others.
  Query next = *this;
  // Equality filters accumulate: two where calls send both filters.
  next.filters_.emplace_back(std::string(field), std::move(isEqualTo));
  return next;
}

Query Query::orderBy(std::string_view field, bool descending) const {
  checkFieldPath(field);
  Query next = *this;
  // A later orderBy replaces the earlier one rather than adding a second sort key.
  next.orderBy_ = std::make_pair(std::string(field), descending);
  return next;
}

Query Query::limit(std::int64_t count) const {
  if (count <= 0) throw toolkit::Error(toolkit::ErrorKind::argument, "limit must be positive");
  Query next = *this;
  next.limit_ = count;
  return next;
}

Query Query::startAfterDocument(const DocumentSnapshot& snapshot) const {
  Query next = *this;
  // The cursor copies the snapshot's path and data as they are now; later changes to the document
  // do not move it.
  next.startAfter_ = StartAfter{snapshot.reference().path(), snapshot.data()};
  return next;
}

Future<QuerySnapshot> Query::get() const {
  auto channel = channel_;
  return wire::call<QuerySnapshot>(
      channel->calls, docs::method::kQuery,
      EncodableMap{{docs::key::kQuery, detail::DocumentsChannel::encodeQuery(*this)}},
      [channel](const EncodableValue& reply) { return channel->decodeQuerySnapshot(reply); });
}

toolkit::Stream<QuerySnapshot> Query::snapshots() const {
  std::weak_ptr<detail::DocumentsChannel> weak = channel_;
  return detail::nativeListenStream<QuerySnapshot>(
      [weak, query = detail::DocumentsChannel::encodeQuery(*this)](
          const toolkit::StreamController<QuerySnapshot>& controller) -> std::function<void()> {
        auto channel = weak.lock();
        if (!channel) {
          controller.addError(
              BackendError(contract::errors::kUnavailable, "the documents client is gone"));
          controller.close();
          return {};
        }
        return channel->startListener<QuerySnapshot>(
            docs::method::kListenQuery, EncodableMap{{docs::key::kQuery, query}},
            docs::event::kQuerySnapshot, &detail::DocumentsChannel::decodeQuerySnapshot,
            controller);
      });
}

Future<std::optional<std::int64_t>> Query::count() const {
  return wire::call<std::optional<std::int64_t>>(
      channel_->calls, docs::method::kCount,
      EncodableMap{{docs::key::kQuery, detail::DocumentsChannel::encodeQuery(*this)}},
      [](const EncodableValue& reply) -> std::optional<std::int64_t> {
        if (reply.isNull()) return std::nullopt;  // the backend cannot tell
        if (!reply.isInteger() || reply.asInt64() < 0) {
          throw BackendError("bad-response", "count is not a non-negative integer or null");
        }
        return reply.asInt64();
      });
}

// ---- CollectionReference ------------------------------------------------------------------

CollectionReference::CollectionReference(std::shared_ptr<detail::DocumentsChannel> channel,
                                         std::string path)
    : Query(std::move(channel), std::move(path)) {
  // The Query base stores the path as collection_, which must be a valid collection path; an
  // invalid one throws an argument error.
  checkCollectionPath(collection_);
  id_ = lastSegment(collection_);
}

DocumentReference CollectionReference::doc() const {
  // The generated id goes through the same check as one the caller gives.
  return doc(generateDocumentId());
}

DocumentReference CollectionReference::doc(std::string_view id) const {
  checkId(id);
  return DocumentReference(channel_, collection_ + "/" + std::string(id));
}

Future<DocumentReference> CollectionReference::add(Map data) const {
  auto channel = channel_;
  return wire::call<DocumentReference>(channel->calls, docs::method::kAdd,
                                       EncodableMap{{docs::key::kCollection, collection_},
                                                    {docs::key::kData, wire::encodeMap(data)}},
                                       [channel](const EncodableValue& reply) {
                                         // The plugin replies with the new document's path, which
                                         // the DocumentReference constructor checks again.
                                         const auto* path = reply.getIf<std::string>();
                                         if (path == nullptr)
                                           throw BackendError("bad-response", "add gave no path");
                                         return DocumentReference(channel, *path);
                                       });
}

// ---- Documents ----------------------------------------------------------------------------

Documents::Documents(engine::BinaryMessenger& messenger)
    : channel_(std::make_shared<detail::DocumentsChannel>(messenger)) {
  // The handler needs a weak pointer to the channel, and that only exists once a shared_ptr owns
  // the channel, so the handler is installed here rather than in the channel's constructor.
  channel_->installEventHandler();
}

Documents::~Documents() {
  // Unregistering the handler and clearing the listeners means pending events are dropped and the
  // stops of live streams find nothing to cancel.
  channel_->removeEventHandler();
  channel_->listeners.clear();
}

CollectionReference Documents::collection(std::string_view path) const {
  // The reference's constructor validates the path and throws an argument error when it is not a
  // collection path.
  return CollectionReference(channel_, std::string(path));
}

DocumentReference Documents::doc(std::string_view path) const {
  return DocumentReference(channel_, std::string(path));
}

}  // namespace backend
