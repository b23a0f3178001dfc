/*
 * Serves the storage channel. Each call is decoded on the thread that delivers it, and its store
 * work is queued on one SerialWorker, so store operations run one at a time in arrival order;
 * answerFromWorker receives the MethodResult and the work. Decoding errors throw and are answered
 * at once through answerCurrentException. Upload progress events hold Core weakly and are dropped
 * once it is gone. The destructor removes the channel handler before stopping the worker, so no
 * new call can be queued while the worker is joined.
 */
#include "plugins/backend/storage_plugin.h"

#include <cstdint>
#include <filesystem>
#include <optional>

#include "async_answer.h"
#include "codec.h"
#include "contract/storage.h"
#include "serial_worker.h"

namespace plugins {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

namespace wire = contract::storage;

namespace {

// The typed requests of the storage channel. Each decode function reads a call's arguments
// through the contract's reader and throws MalformedMessage (answered bad-request).

// The request of downloadUrl, delete and localFile: the stored path it names, {path} directly
// or {url} resolved by the file store, which refuses any URL it did not hand out. Resolved on
// the worker (resolving may read the store id).
struct FileName {
  std::optional<std::string> path;
  std::optional<std::string> url;

  std::string resolve(store::FileStore& files) const {
    // decodeFileName guarantees exactly one of the two is set, so url is dereferenced only when
    // path is absent.
    return path ? *path : files.pathFromUrl(*url);
  }
};

struct PutFileRequest {
  std::int64_t upload = 0;  // the app's id of this upload, echoed in its progress events
  std::string path;
  std::filesystem::path localFile;
};

struct ResolveRequest {
  std::string url;
};

FileName decodeFileName(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  FileName name;
  if (const std::string* p = contract::optionalString(args, wire::key::kPath)) name.path = *p;
  if (const std::string* u = contract::optionalString(args, wire::key::kUrl)) name.url = *u;
  // Equal presence means both or neither was given, and either case is refused.
  if (name.path.has_value() == name.url.has_value()) {
    throw contract::MalformedMessage("exactly one of \"path\" and \"url\" is needed");
  }
  return name;
}

PutFileRequest decodePutFile(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  PutFileRequest request;
  request.upload = contract::requireInt(args, wire::key::kUpload);
  request.path = contract::requireString(args, wire::key::kPath);
  request.localFile = contract::requireString(args, wire::key::kLocalFile);
  return request;
}

ResolveRequest decodeResolve(const EncodableValue& arguments) {
  return {contract::requireString(contract::asMap(arguments), wire::key::kUrl)};
}

}  // namespace

struct StoragePlugin::Core : std::enable_shared_from_this<StoragePlugin::Core> {
  Core(const PluginHost& h, std::shared_ptr<BackendStores> s) : host(h), stores(std::move(s)) {}

  PluginHost host;
  std::shared_ptr<BackendStores> stores;
  // Held in an optional so the destructor can stop and join the worker while the rest of Core is
  // still alive.
  std::optional<SerialWorker> worker{std::in_place};

  void handle(const MethodCall& call, MethodResult result);
  void putFile(PutFileRequest request, MethodResult result);
  void run(MethodResult result, std::function<EncodableValue(store::FileStore&)> work) {
    // The work runs on the worker thread against stores->files(); answerFromWorker also gets a
    // weak Core and the host.
    answerFromWorker(
        *worker, host, weak_from_this(), std::move(result),
        [this, work = std::move(work)] { return work(stores->files()); }, /*missingFile=*/true);
  }
};

void StoragePlugin::Core::handle(const MethodCall& call, MethodResult result) {
  try {
    const std::string& method = call.method;
    const EncodableValue& args = call.arguments;
    if (method == wire::method::kPutFile) {
      auto request = decodePutFile(args);
      putFile(std::move(request), result);
    } else if (method == wire::method::kDownloadUrl) {
      // The arguments are decoded in the capture, on the calling thread, so a malformed call
      // throws into the catch below rather than on the worker.
      run(result, [name = decodeFileName(args)](store::FileStore& files) {
        return EncodableValue(files.downloadUrl(name.resolve(files)));
      });
    } else if (method == wire::method::kDelete) {
      run(result, [name = decodeFileName(args)](store::FileStore& files) {
        files.deleteFile(name.resolve(files));
        return EncodableValue();
      });
    } else if (method == wire::method::kLocalFile) {
      // The store decides which file a name may reach; the app only ever reads what it answers.
      run(result, [name = decodeFileName(args)](store::FileStore& files) {
        return EncodableValue(files.localFile(name.resolve(files)).string());
      });
    } else if (method == wire::method::kResolve) {
      run(result, [r = decodeResolve(args)](store::FileStore& files) {
        return EncodableValue(files.pathFromUrl(r.url));
      });
    } else {
      result.notImplemented();
    }
  } catch (...) {
    // Catches MalformedMessage from decoding and anything else thrown before work is queued.
    answerCurrentException(result, /*missingFile=*/true);
  }
}

void StoragePlugin::Core::putFile(PutFileRequest request, MethodResult result) {
  std::weak_ptr<Core> weak = weak_from_this();
  auto post = host.postToMainThread;
  // Captures a weak Core and a copy of postToMainThread rather than this, because the progress
  // events it posts run later on the main thread, when Core may already be gone.
  run(std::move(result), [weak, post, r = std::move(request)](store::FileStore& files) {
    const std::int64_t upload = r.upload;
    store::UploadProgress progress{
        .onProgress =
            [weak, post, upload](uint64_t transferred, uint64_t total) {
              // Each report is moved to the main thread before the events channel is touched; the
              // lock there drops reports that arrive after Core is gone.
              post([weak, upload, transferred, total] {
                auto self = weak.lock();
                if (!self) return;
                engine::MethodChannel(self->host.messenger, wire::kEventsChannel)
                    .invokeMethod(
                        wire::event::kProgress,
                        EncodableMap{
                            {wire::key::kUpload, upload},
                            {wire::key::kTransferred, static_cast<std::int64_t>(transferred)},
                            {wire::key::kTotal, static_cast<std::int64_t>(total)},
                        });
              });
            },
    };
    files.upload(r.localFile, r.path, progress);
    // Answers {path} with the stored path once files.upload has returned.
    return EncodableValue(EncodableMap{{wire::key::kPath, r.path}});
  });
}

StoragePlugin::StoragePlugin(const PluginHost& host, std::shared_ptr<BackendStores> stores)
    : core_(std::make_shared<Core>(host, std::move(stores))) {
  engine::MethodChannel(host.messenger, wire::kChannel)
      .setMethodCallHandler([core = core_.get()](const MethodCall& call, MethodResult result) {
        core->handle(call, std::move(result));
      });
}

StoragePlugin::~StoragePlugin() {
  engine::MethodChannel(core_->host.messenger, wire::kChannel).setMethodCallHandler({});
  // Resetting the worker runs every task still queued and joins its thread, all before core_ is
  // released.
  core_->worker.reset();
}

}  // namespace plugins
