// Shared helpers of the painting tests.
#pragma once

#include <filesystem>
#include <string>

namespace toolkit::testing {

// Where tests leave PNGs for people to look at; created on first use.
inline std::string outputPath(const std::string& name) {
  std::filesystem::path dir = ORVELLA_PAINTING_OUT_DIR;
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

}  // namespace toolkit::testing
