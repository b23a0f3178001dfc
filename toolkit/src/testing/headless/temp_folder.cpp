/*
 * Creates a private temporary folder on first request and deletes it, contents included, when the
 * owner is destroyed.
 */
#include "temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace engine::headless_detail {

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

const std::string& TempFolder::path() {
  if (!path_.empty()) return path_;
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  // Falls back to /tmp when the system cannot name a temporary directory.
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix_ + "-XXXXXX")).string();
  // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable copy that ends in a
  // NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp picks a fresh name atomically, so concurrent test processes never share a folder.
  if (!mkdtemp(buffer.data())) {
    throw std::runtime_error("cannot create a temporary folder at " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = buffer.data();
  return path_;
}

}  // namespace engine::headless_detail
