#include "store/file_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "store/error.h"
#include "store/path.h"

namespace store {
namespace {

constexpr std::string_view kScheme = "orvella-store://";

[[noreturn]] void invalid(const std::string& msg) {
  throw StoreError(ErrorCode::kInvalidArgument, msg);
}

// The same segment rules as document paths: no empty, "." or ".." segments.
std::vector<std::string> checkedSegments(std::string_view path) {
  if (path.empty()) invalid("empty storage path");
  if (path.front() == '/') invalid("storage path \"" + std::string(path) + "\" is absolute");
  if (path.find('\\') != std::string_view::npos) {
    invalid("storage path \"" + std::string(path) + "\" contains a backslash");
  }
  std::vector<std::string> segs;
  size_t start = 0;
  while (true) {
    size_t p = path.find('/', start);
    std::string seg(
        path.substr(start, p == std::string_view::npos ? path.size() - start : p - start));
    if (seg.empty() || seg == "." || seg == "..") {
      invalid("storage path \"" + std::string(path) + "\" has an empty, \".\" or \"..\" segment");
    }
    if (seg.find('\0') != std::string::npos) invalid("storage path contains a NUL character");
    if (!isValidUtf8(seg)) invalid("storage path \"" + std::string(path) + "\" is not valid UTF-8");
    // The store's own files sit at the root under such names; no stored file may reach them.
    if (segs.empty() && seg.front() == '.') {
      invalid("storage path \"" + std::string(path) + "\" may not start with \".\"");
    }
    if (seg.size() > kMaxSegmentBytes) invalid("storage path segment longer than 1500 bytes");
    // Upload temporaries live beside their file under this prefix.
    if (seg.starts_with(".upload-"))
      invalid("storage path segment may not start with \".upload-\"");
    segs.push_back(std::move(seg));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return segs;
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

std::string percentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string percentDecode(std::string_view s) {
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      int hi = i + 1 < s.size() ? val(s[i + 1]) : -1;
      int lo = i + 2 < s.size() ? val(s[i + 2]) : -1;
      if (hi < 0 || lo < 0) invalid("malformed escape in URL");
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now, reporting whether the close succeeded (it can carry a late write error).
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

std::string readId(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string id;
  if (in && std::getline(in, id) && id.size() == 20) return id;
  return {};
}

// The folder's identity lives beside the files folder, out of reach of any stored path. A
// folder made by an earlier build kept it inside as ".store-id"; that id is adopted, so the
// download links stored in documents stay valid.
std::string readOrCreateStoreId(const std::filesystem::path& backendDir,
                                const std::filesystem::path& root) {
  const std::filesystem::path idFile = backendDir / "file-store-id";
  if (std::string id = readId(idFile); !id.empty()) return id;
  const std::filesystem::path legacy = root / ".store-id";
  std::string id = readId(legacy);
  const bool migrating = !id.empty();
  if (!migrating) id = generateDocumentId();
  // Created exclusively (link fails if the name exists) so that processes opening together
  // agree on one id.
  std::filesystem::path tmp = backendDir / ("file-store-id." + generateDocumentId());
  {
    std::ofstream out(tmp);
    out << id << "\n";
    out.flush();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      throw StoreError(ErrorCode::kIo, "cannot write " + tmp.string());
    }
  }
  const bool linked = ::link(tmp.c_str(), idFile.c_str()) == 0;
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  if (linked) return id;
  if (std::string existing = readId(idFile); !existing.empty()) return existing;
  throw StoreError(ErrorCode::kIo, "cannot create " + idFile.string());
}

void syncDir(int dirFd) {
  if (::fsync(dirFd) != 0) throw StoreError(ErrorCode::kIo, "cannot sync a folder of the store");
}

constexpr std::string_view kUploadPrefix = ".upload-";

// Removes the temporaries of uploads that died (killed, power lost). A live upload holds an
// exclusive lock on its temporary, so only abandoned ones are taken.
void removeAbandonedUploads(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (!p.filename().string().starts_with(kUploadPrefix)) continue;
    Fd fd(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat held, named;
    if (::fstat(fd.get(), &held) == 0 && ::lstat(p.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
      ::unlink(p.c_str());
    }
  }
}

}  // namespace

std::unique_ptr<LocalFileStore> LocalFileStore::open(const std::filesystem::path& backendDir) {
  std::filesystem::path root = backendDir / "files";
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) throw StoreError(ErrorCode::kIo, "cannot create " + root.string() + ": " + ec.message());
  std::string id = readOrCreateStoreId(backendDir, root);
  removeAbandonedUploads(root);
  return std::unique_ptr<LocalFileStore>(new LocalFileStore(root, id));
}

LocalFileStore::LocalFileStore(std::filesystem::path root, std::string storeId)
    : root_(std::move(root)), storeId_(std::move(storeId)) {}

namespace {

[[noreturn]] void throughLink(std::string_view path) {
  invalid("storage path \"" + std::string(path) + "\" passes through a symbolic link");
}

bool isLink(int dirFd, const std::string& name) {
  struct stat st;
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The folder that holds a stored file, opened one segment at a time without following
// symbolic links, so that no path reaches outside the store whatever the folder holds. With
// `create`, missing folders are made (and the folder each is made in synced); without, an
// empty Fd means a folder on the way does not exist.
Fd openParent(const std::filesystem::path& root, const std::vector<std::string>& segs, bool create,
              std::string_view path) {
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) throw StoreError(ErrorCode::kIo, "cannot open " + root.string());
  for (size_t i = 0; i + 1 < segs.size(); ++i) {
    const char* name = segs[i].c_str();
    Fd next(::openat(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next && errno == ENOENT && create) {
      if (::mkdirat(dir.get(), name, 0755) == 0) syncDir(dir.get());
      next = Fd(::openat(dir.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!next) {
      const int err = errno;
      if (isLink(dir.get(), segs[i])) throughLink(path);
      if (!create && (err == ENOENT || err == ENOTDIR)) return Fd();
      throw StoreError(ErrorCode::kIo, "cannot open the folder of " + std::string(path) + ": " +
                                           std::strerror(err));
    }
    dir = std::move(next);
  }
  return dir;
}

// The temporary an upload writes before renaming it over its target, locked for as long as the
// upload runs and removed unless committed.
class UploadTemp {
 public:
  explicit UploadTemp(int dirFd) : dirFd_(dirFd) {
    while (true) {
      name_ = std::string(kUploadPrefix) + generateDocumentId();
      fd_ = Fd(::openat(dirFd_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0644));
      if (!fd_) throw StoreError(ErrorCode::kIo, "cannot create an upload temporary");
      if (::flock(fd_.get(), LOCK_EX) != 0) {
        ::unlinkat(dirFd_, name_.c_str(), 0);
        throw StoreError(ErrorCode::kIo, "cannot lock an upload temporary");
      }
      // Another process opening the store may have taken it for abandoned before the lock;
      // then it is gone and another name is tried.
      struct stat held, named;
      if (::fstat(fd_.get(), &held) == 0 &&
          ::fstatat(dirFd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          held.st_ino == named.st_ino && held.st_dev == named.st_dev) {
        return;
      }
    }
  }
  UploadTemp(const UploadTemp&) = delete;
  ~UploadTemp() {
    if (!committed_) ::unlinkat(dirFd_, name_.c_str(), 0);
  }
  int fd() const { return fd_.get(); }
  // Renames the temporary to `target` (still locked, so no opener takes it meanwhile) and syncs
  // the folder, so the upload survives a power loss once this returns.
  bool commit(const std::string& target) {
    if (::renameat(dirFd_, name_.c_str(), dirFd_, target.c_str()) != 0) return false;
    committed_ = true;
    return ::fsync(dirFd_) == 0;
  }

 private:
  int dirFd_;
  std::string name_;
  Fd fd_;
  bool committed_ = false;
};

}  // namespace

std::filesystem::path LocalFileStore::existingFile(std::string_view path) const {
  const auto segs = checkedSegments(path);
  Fd dir = openParent(root_, segs, false, path);
  struct stat st;
  if (!dir || ::fstatat(dir.get(), segs.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
    throw StoreError(ErrorCode::kNotFound, "no stored file at " + std::string(path));
  }
  if (S_ISLNK(st.st_mode)) throughLink(path);
  std::filesystem::path file = root_;
  for (const auto& seg : segs)
    file /= seg;
  return file;
}

void LocalFileStore::upload(const std::filesystem::path& localFile, std::string_view path,
                            const UploadProgress& progress) {
  const auto segs = checkedSegments(path);
  if (!std::filesystem::is_regular_file(localFile)) {
    throw StoreError(ErrorCode::kNotFound, "no file to upload at " + localFile.string());
  }
  std::ifstream in(localFile, std::ios::binary);
  if (!in) throw StoreError(ErrorCode::kNotFound, "cannot read " + localFile.string());
  std::error_code ec;
  uint64_t total = std::filesystem::file_size(localFile, ec);
  if (ec) total = 0;
  Fd dir = openParent(root_, segs, true, path);
  if (isLink(dir.get(), segs.back())) throughLink(path);
  // Written beside the target and renamed over it, so a reader never sees half a file.
  UploadTemp tmp(dir.get());
  uint64_t done = 0;
  std::vector<char> buf(64 * 1024);
  bool ok = true;
  while (ok && in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize n = in.gcount();
    for (std::streamsize off = 0; ok && off < n;) {
      ssize_t w = ::write(tmp.fd(), buf.data() + off, static_cast<size_t>(n - off));
      if (w <= 0)
        ok = false;
      else
        off += w;
    }
    if (!ok || n <= 0) break;
    done += static_cast<uint64_t>(n);
    if (progress.onProgress) progress.onProgress(done, std::max(total, done));
  }
  if (in.bad()) ok = false;
  ok = ok && ::fsync(tmp.fd()) == 0;
  if (!ok || !tmp.commit(segs.back())) {
    throw StoreError(ErrorCode::kIo, "cannot store the upload at " + std::string(path));
  }
  if (done == 0 && progress.onProgress) progress.onProgress(0, 0);
}

std::string LocalFileStore::downloadUrl(std::string_view path) {
  existingFile(path);
  return std::string(kScheme) + storeId_ + "/o/" + percentEncode(path);
}

std::string LocalFileStore::pathFromUrl(std::string_view url) {
  std::string prefix = std::string(kScheme) + storeId_ + "/o/";
  if (!url.starts_with(prefix)) {
    invalid("\"" + std::string(url) + "\" is not a download URL of this store");
  }
  std::string_view rest = url.substr(prefix.size());
  if (rest.find_first_of("?#/") != std::string_view::npos) {
    invalid("\"" + std::string(url) + "\" is not a download URL of this store");
  }
  std::string path = percentDecode(rest);
  checkedSegments(path);  // refuses "..", empty segments and the like after decoding
  return path;
}

std::filesystem::path LocalFileStore::localFile(std::string_view path) {
  return existingFile(path);
}

void LocalFileStore::deleteFile(std::string_view path) {
  const auto segs = checkedSegments(path);
  Fd dir = openParent(root_, segs, false, path);
  if (!dir) return;
  if (isLink(dir.get(), segs.back())) throughLink(path);
  if (::unlinkat(dir.get(), segs.back().c_str(), 0) != 0 && errno != ENOENT) {
    throw StoreError(ErrorCode::kIo,
                     "cannot delete " + std::string(path) + ": " + std::strerror(errno));
  }
}

}  // namespace store
