// A folder of a test's own under the system's temporary folder, removed with everything in it
// when the object goes (RAII). The one temporary folder every module's tests use.
#pragma once

#include <filesystem>
#include <string_view>

namespace toolkit::testing {

class TempDir {
 public:
  // Creates the folder (mode 0700) with a fresh name made atomically, so that tests running in
  // parallel processes never share one. Throws std::runtime_error when the system refuses.
  explicit TempDir(std::string_view prefix = "orvella-test");
  // Removes the folder and its contents; errors are ignored (nothing is left to report to).
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` to the file at `relative` inside the folder, making the folders on its way,
  // and answers the file's full path. Throws std::runtime_error when the file cannot be written.
  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace toolkit::testing
