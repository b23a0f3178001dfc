// A folder of its own under the system's temporary directory, removed with everything in it
// when the owner goes away.
#pragma once

#include <string>

namespace engine::headless_detail {

class TempFolder {
 public:
  // Creates nothing yet; path() makes the folder on first use.
  explicit TempFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, created (mode 0700) on first call; throws std::runtime_error when the
  // system refuses.
  const std::string& path();

 private:
  std::string prefix_;
  std::string path_;
};

}  // namespace engine::headless_detail
