#pragma once

#include <array>
#include <string>
#include <vector>

namespace engine {

// Where the compiled app and its files are, and how to start it. Paths are UTF-16 (the Win32
// side's native form) and may be relative to the program's folder; the engine resolves them.
// A plain value type: copy freely.
struct EngineProject {
  // Builds the default layout below `folder`: folder\app_assets, folder\icudtl.dat,
  // folder\app.so; empty entry point, no arguments, all options 0.
  explicit EngineProject(const std::u16string& folder);
  EngineProject() = default;

  std::u16string assetsPath;
  std::u16string icuDataPath;
  std::u16string appLibraryPath;
  std::string entrypoint;                        // empty: the app's default entry point
  std::vector<std::string> entrypointArguments;  // UTF-8, in order
  std::array<int, 3> engineOptions{};

  void setEntrypointArguments(std::vector<std::string> args) {
    entrypointArguments = std::move(args);
  }
};

}  // namespace engine
