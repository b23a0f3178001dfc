/*
 * Implements TempDir using POSIX mkdtemp. The constructor builds a "<prefix>-XXXXXX" pattern under
 * the system temporary folder, and mkdtemp replaces the Xs in place with a unique name. The
 * destructor removes the whole tree and ignores any error. write creates the missing parent
 * folders, then writes the bytes in binary mode.
 */
#include "toolkit/testing/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace toolkit::testing {

TempDir::TempDir(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp rewrites the Xs inside the buffer itself, so `pattern` holds the real folder name only
  // after it succeeds.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder at " + pattern + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::filesystem::path& relative,
                                     std::string_view bytes) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open and a short write both leave the stream failed, so this one check covers both.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

}  // namespace toolkit::testing
