/*
 * Gives the app references to stored files, each named either by a slash-separated path or by a
 * download URL, and forwards every operation to the native plugin over one method channel. All
 * references of one Storage share a StorageChannel, which numbers uploads and keeps the callbacks
 * of uploads that asked for progress. Progress events arrive over a separate events channel and
 * are routed to those callbacks by upload number; an upload's entry is removed when its call
 * completes.
 */
#include "backend/storage.h"

#include <map>

#include "contract/storage.h"
#include "toolkit/async/error.h"
#include "wire.h"

namespace backend {

using engine::EncodableMap;
using engine::EncodableValue;
namespace files = contract::storage;

namespace detail {

struct StorageChannel {
  explicit StorageChannel(engine::BinaryMessenger& m) : messenger(&m), calls(m, files::kChannel) {}
  engine::BinaryMessenger* messenger;
  engine::MethodChannel calls;
  std::map<std::int64_t, UploadCallbacks> uploads;  // running uploads with progress wanted
  // Upload numbers start at 1 and go up with every putFile, whether or not it wants progress.
  std::int64_t nextUpload = 1;
};

}  // namespace detail

namespace {

// Joins `base` and `relative`, dropping leading and trailing slashes; refuses segments that
// would leave or blur the path. The plugin checks again, this only answers early.
std::string joinPath(const std::string& base, std::string_view relative) {
  // Leading and trailing slashes are dropped first, so /a/b/ joins like a/b; a slash inside, as in
  // a//b, leaves an empty segment and is refused.
  while (!relative.empty() && relative.front() == '/')
    relative.remove_prefix(1);
  while (!relative.empty() && relative.back() == '/')
    relative.remove_suffix(1);
  std::string out = base;
  std::size_t start = 0;
  // An empty relative path adds nothing, and base is returned unchanged.
  while (start <= relative.size() && !relative.empty()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view segment = relative.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find('\\') != std::string_view::npos) {
      throw toolkit::Error(toolkit::ErrorKind::argument,
                           "invalid storage path \"" + std::string(relative) + "\"");
    }
    // With an empty base no leading slash is written: joining photos and a/b gives photos/a/b,
    // while joining nothing and a/b gives a/b.
    if (!out.empty()) out += '/';
    out += segment;
    start = end + 1;
    if (end == relative.size()) break;
  }
  return out;
}

}  // namespace

// Each reference holds either a path or a URL, and the other is left empty.
StorageReference::StorageReference(std::shared_ptr<detail::StorageChannel> channel,
                                   std::string path, std::string url)
    : channel_(std::move(channel)), path_(std::move(path)), url_(std::move(url)) {}

std::string StorageReference::name() const {
  // The name is the text after the last slash, or the whole path when there is no slash; a URL
  // reference has an empty path and so an empty name.
  return path_.substr(path_.rfind('/') + 1);
}

StorageReference StorageReference::child(std::string_view path) const {
  if (!url_.empty()) {
    throw toolkit::Error(toolkit::ErrorKind::state, "a download URL reference has no children");
  }
  return StorageReference(channel_, joinPath(path_, path), {});
}

namespace {

EncodableMap fileName(const std::string& path, const std::string& url) {
  // A URL reference sends only its URL, and a path reference sends only its path.
  return url.empty() ? EncodableMap{{files::key::kPath, path}}
                     : EncodableMap{{files::key::kUrl, url}};
}

}  // namespace

toolkit::Future<void> StorageReference::putFile(const std::filesystem::path& localFile,
                                                UploadCallbacks callbacks) const {
  if (!url_.empty()) {
    return toolkit::Future<void>::error(
        toolkit::Error(toolkit::ErrorKind::state, "cannot upload to a download URL"));
  }
  // Every upload gets a number, which progress events are matched against, but callbacks are
  // stored only when onProgress is set.
  const std::int64_t id = channel_->nextUpload++;
  if (callbacks.onProgress) channel_->uploads[id] = std::move(callbacks);
  std::weak_ptr<detail::StorageChannel> weak = channel_;
  return wire::call<void>(channel_->calls, files::method::kPutFile,
                          EncodableMap{{files::key::kUpload, id},
                                       {files::key::kPath, path_},
                                       {files::key::kLocalFile, localFile.string()}},
                          [](const EncodableValue&) {})
      .whenComplete([weak, id] {
        if (auto channel = weak.lock()) channel->uploads.erase(id);
      });
}

toolkit::Future<std::string> StorageReference::getDownloadUrl() const {
  return wire::call<std::string>(channel_->calls, files::method::kDownloadUrl,
                                 fileName(path_, url_), [](const EncodableValue& reply) {
                                   const auto* url = reply.getIf<std::string>();
                                   if (!url) throw BackendError("bad-response", "no URL");
                                   return *url;
                                 });
}

toolkit::Future<void> StorageReference::deleteObject() const {
  return wire::call<void>(channel_->calls, files::method::kDelete, fileName(path_, url_),
                          [](const EncodableValue&) {});
}

toolkit::Future<std::string> StorageReference::resolvedPath() const {
  // A path reference already knows its path and answers without a call; only a URL reference asks
  // the plugin.
  if (url_.empty()) return toolkit::Future<std::string>::value(path_);
  return wire::call<std::string>(channel_->calls, files::method::kResolve,
                                 EncodableMap{{files::key::kUrl, url_}},
                                 [](const EncodableValue& reply) {
                                   const auto* path = reply.getIf<std::string>();
                                   if (!path) throw BackendError("bad-response", "no path");
                                   return *path;
                                 });
}

toolkit::Future<std::filesystem::path> StorageReference::localFile() const {
  return wire::call<std::filesystem::path>(channel_->calls, files::method::kLocalFile,
                                           fileName(path_, url_), [](const EncodableValue& reply) {
                                             const auto* file = reply.getIf<std::string>();
                                             // An empty path counts as no file, the same as a
                                             // reply that is not a string.
                                             if (!file || file->empty())
                                               throw BackendError("bad-response", "no local file");
                                             return std::filesystem::path(*file);
                                           });
}

Storage::Storage(engine::BinaryMessenger& messenger)
    : channel_(std::make_shared<detail::StorageChannel>(messenger)) {
  engine::MethodChannel(messenger, files::kEventsChannel)
      .setMethodCallHandler([weak = std::weak_ptr<detail::StorageChannel>(channel_)](
                                const engine::MethodCall& call, engine::MethodResult result) {
        // Every event is acknowledged first, including those ignored below.
        result.success();
        auto channel = weak.lock();
        const auto* args = call.arguments.getIf<EncodableMap>();
        if (!channel || call.method != files::event::kProgress || args == nullptr) return;
        const auto* id = engine::findInMap(*args, files::key::kUpload);
        const auto* done = engine::findInMap(*args, files::key::kTransferred);
        const auto* total = engine::findInMap(*args, files::key::kTotal);
        // Events that lack the upload number or either byte count, or that hold non-integer
        // values, are ignored.
        if (!id || !done || !total || !id->isInteger() || !done->isInteger() ||
            !total->isInteger()) {
          return;
        }
        auto it = channel->uploads.find(id->asInt64());
        // Progress for an upload that has no callbacks, or that has already finished, is dropped.
        if (it == channel->uploads.end()) return;
        // The callback is copied before it runs, so the call does not depend on the map entry
        // staying in place while it runs.
        auto onProgress = it->second.onProgress;
        onProgress(static_cast<std::uint64_t>(done->asInt64()),
                   static_cast<std::uint64_t>(total->asInt64()));
      });
}

Storage::~Storage() {
  // Unregistering the events handler and clearing the callbacks stops progress reports for uploads
  // that are still running.
  engine::MethodChannel(*channel_->messenger, files::kEventsChannel).setMethodCallHandler({});
  channel_->uploads.clear();
}

StorageReference Storage::ref(std::string_view path) const {
  // The path is normalized and checked the same way as child paths, by joining it onto an empty
  // base.
  return StorageReference(channel_, joinPath({}, path), {});
}

StorageReference Storage::refFromUrl(std::string_view url) const {
  if (url.empty()) {
    throw toolkit::Error(toolkit::ErrorKind::argument, "an empty download URL names no file");
  }
  return StorageReference(channel_, {}, std::string(url));
}

}  // namespace backend
