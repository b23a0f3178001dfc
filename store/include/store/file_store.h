#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace store {

// Progress of one upload, reported after every chunk and once at the end.
struct UploadProgress {
  std::function<void(uint64_t bytesTransferred, uint64_t totalBytes)> onProgress;
};

// Stored files addressed by a slash path ("uploads/users/profiles/u1/u11700000000000").
// Paths with empty segments, "." or "..", backslashes, a leading '/' or '.', invalid UTF-8, or
// that pass through a symbolic link in the store are refused with StoreError(kInvalidArgument).
// Every method is safe to call from any thread.
class FileStore {
 public:
  virtual ~FileStore() = default;

  // Copies a local file to the path (replacing any file there) and returns when it is stored.
  virtual void upload(const std::filesystem::path& localFile, std::string_view path,
                      const UploadProgress& progress = {}) = 0;
  // The download URL of a stored file; kNotFound when there is no such file.
  virtual std::string downloadUrl(std::string_view path) = 0;
  // The path a download URL of this store names; kInvalidArgument for any other URL.
  virtual std::string pathFromUrl(std::string_view url) = 0;
  // The local file that holds a stored file's bytes, for showing it; kNotFound when missing.
  virtual std::filesystem::path localFile(std::string_view path) = 0;
  // Deletes the file; a file that does not exist counts as deleted.
  virtual void deleteFile(std::string_view path) = 0;
};

// Files under "<backendDir>/files"; URLs "orvella-store://<store id>/o/<escaped path>", where
// the store id is kept in "<backendDir>/file-store-id", so a URL of another backend folder is
// refused too. Opening removes the temporaries of uploads that were interrupted.
class LocalFileStore final : public FileStore {
 public:
  static std::unique_ptr<LocalFileStore> open(const std::filesystem::path& backendDir);

  void upload(const std::filesystem::path& localFile, std::string_view path,
              const UploadProgress& progress = {}) override;
  std::string downloadUrl(std::string_view path) override;
  std::string pathFromUrl(std::string_view url) override;
  std::filesystem::path localFile(std::string_view path) override;
  void deleteFile(std::string_view path) override;

 private:
  LocalFileStore(std::filesystem::path root, std::string storeId);
  // The file at a stored path; kNotFound when it is missing or not a plain file.
  std::filesystem::path existingFile(std::string_view path) const;

  std::filesystem::path root_;
  std::string storeId_;
};

}  // namespace store
