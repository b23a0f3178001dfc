#include "store/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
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

std::string readOrCreateStoreId(const std::filesystem::path& root) {
  std::filesystem::path idFile = root / ".store-id";
  {
    std::ifstream in(idFile);
    std::string id;
    if (in && std::getline(in, id) && id.size() == 20) return id;
  }
  std::string id = generateDocumentId();
  // Created exclusively so that two processes starting together agree on one id.
  std::filesystem::path tmp = root / (".store-id." + generateDocumentId());
  {
    std::ofstream out(tmp);
    out << id << "\n";
    if (!out) throw StoreError(ErrorCode::kIo, "cannot write " + tmp.string());
  }
  if (::link(tmp.c_str(), idFile.c_str()) != 0) {
    std::filesystem::remove(tmp);
    std::ifstream in(idFile);
    std::string existing;
    if (in && std::getline(in, existing) && existing.size() == 20) return existing;
    throw StoreError(ErrorCode::kIo, "cannot create " + idFile.string());
  }
  std::filesystem::remove(tmp);
  return id;
}

}  // namespace

std::unique_ptr<LocalFileStore> LocalFileStore::open(const std::filesystem::path& backendDir) {
  std::filesystem::path root = backendDir / "files";
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) throw StoreError(ErrorCode::kIo, "cannot create " + root.string() + ": " + ec.message());
  std::string id = readOrCreateStoreId(root);
  return std::unique_ptr<LocalFileStore>(new LocalFileStore(root, id));
}

LocalFileStore::LocalFileStore(std::filesystem::path root, std::string storeId)
    : root_(std::move(root)), storeId_(std::move(storeId)) {}

std::filesystem::path LocalFileStore::resolve(std::string_view path) const {
  std::filesystem::path p = root_;
  for (const auto& seg : checkedSegments(path))
    p /= seg;
  return p;
}

void LocalFileStore::upload(const std::filesystem::path& localFile, std::string_view path,
                            const UploadProgress& progress) {
  std::filesystem::path target = resolve(path);
  if (!std::filesystem::is_regular_file(localFile)) {
    throw StoreError(ErrorCode::kNotFound, "no file to upload at " + localFile.string());
  }
  std::ifstream in(localFile, std::ios::binary);
  if (!in) throw StoreError(ErrorCode::kNotFound, "cannot read " + localFile.string());
  std::error_code ec;
  uint64_t total = std::filesystem::file_size(localFile, ec);
  if (ec) total = 0;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) {
    throw StoreError(ErrorCode::kIo,
                     "cannot create " + target.parent_path().string() + ": " + ec.message());
  }
  // Written beside the target and renamed over it, so a reader never sees half a file.
  std::filesystem::path tmp = target.parent_path() / (".upload-" + generateDocumentId());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw StoreError(ErrorCode::kIo, "cannot create " + tmp.string());
  uint64_t done = 0;
  std::vector<char> buf(64 * 1024);
  bool ok = true;
  while (ok && in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize n = in.gcount();
    for (std::streamsize off = 0; ok && off < n;) {
      ssize_t w = ::write(fd, buf.data() + off, static_cast<size_t>(n - off));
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
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
    std::filesystem::remove(tmp, ec);
    throw StoreError(ErrorCode::kIo, "cannot store the upload at " + std::string(path));
  }
  if (done == 0 && progress.onProgress) progress.onProgress(0, 0);
}

std::string LocalFileStore::downloadUrl(std::string_view path) {
  std::filesystem::path file = resolve(path);
  if (!std::filesystem::is_regular_file(file)) {
    throw StoreError(ErrorCode::kNotFound, "no stored file at " + std::string(path));
  }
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
  std::filesystem::path file = resolve(path);
  if (!std::filesystem::is_regular_file(file)) {
    throw StoreError(ErrorCode::kNotFound, "no stored file at " + std::string(path));
  }
  return file;
}

void LocalFileStore::deleteFile(std::string_view path) {
  std::filesystem::path file = resolve(path);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw StoreError(ErrorCode::kIo, "cannot delete " + std::string(path) + ": " + ec.message());
  }
}

}  // namespace store
