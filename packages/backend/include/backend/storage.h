#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

// The storage client: files in the backend's bucket, by slash path or by download URL.
// Main thread only. Failures arrive as backend::BackendError; a missing object has
// isObjectNotFound() (code "object-not-found"), and a URL that is not this backend's or a path
// leaving the bucket has code "invalid-argument".

namespace backend {

namespace detail {
struct StorageChannel;
}

// How far an upload has got; called on the main thread after each chunk.
struct UploadCallbacks {
  std::function<void(std::uint64_t bytesTransferred, std::uint64_t totalBytes)> onProgress;
};

class StorageReference {
 public:
  // The slash path in the bucket; empty for a reference made from a download URL (the
  // backend resolves it; see resolvedPath()).
  const std::string& fullPath() const { return path_; }
  // The last path segment; empty for the root or a URL reference.
  std::string name() const;
  // A reference below this one; refuses "..", "." and empty segments with
  // toolkit::Error(argument), and refuses a URL reference with toolkit::Error(state).
  StorageReference child(std::string_view path) const;

  // Copies a local file into the bucket at this path (replacing any file there). The future
  // completes once the file is stored.
  toolkit::Future<void> putFile(const std::filesystem::path& localFile,
                                UploadCallbacks callbacks = {}) const;
  toolkit::Future<std::string> getDownloadUrl() const;
  // A missing file counts as deleted.
  toolkit::Future<void> deleteObject() const;
  // The bucket path this reference names (for a URL reference, as the backend reads it).
  toolkit::Future<std::string> resolvedPath() const;
  // The local file holding the stored bytes, for showing them; the backend checks that a URL
  // is its own and that the file lies inside its store. Fails with object-not-found when the
  // file is missing and invalid-argument for another backend's URL.
  toolkit::Future<std::filesystem::path> localFile() const;

 private:
  friend class Storage;
  StorageReference(std::shared_ptr<detail::StorageChannel> channel, std::string path,
                   std::string url);

  std::shared_ptr<detail::StorageChannel> channel_;
  std::string path_;
  std::string url_;
};

// The storage client of one messenger. Create one per messenger on the main thread (it owns
// the messenger's storage events channel); the messenger must outlive it and its references.
class Storage {
 public:
  explicit Storage(engine::BinaryMessenger& messenger);
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // The bucket root, or the reference at `path`.
  StorageReference ref(std::string_view path = {}) const;
  // A reference for a download URL; whether the URL is this backend's is decided by the
  // backend when the reference is used.
  StorageReference refFromUrl(std::string_view url) const;

 private:
  std::shared_ptr<detail::StorageChannel> channel_;
};

}  // namespace backend
