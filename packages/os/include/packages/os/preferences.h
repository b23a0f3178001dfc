#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "toolkit/async/future.h"

namespace packages::os {

// The app's key-value preferences (strings, booleans, 64-bit integers), kept in one JSON object
// file. Every read is answered from memory and sees every earlier write at once; each write goes
// through to the file before its future completes (written to a temporary file, then renamed
// over the old one, so a crash never leaves half a file). Main thread only.
class SharedPreferences {
 public:
  // The file's place inside the roaming application-data folder.
  static std::filesystem::path defaultFile(const std::filesystem::path& roamingAppData);

  // Chooses the file that getInstance() opens. Call once at start-up, before getInstance().
  static void configure(std::filesystem::path file);
  // The one instance for the configured file, loaded on first use. Fails with Error(state)
  // when configure() was not called.
  static toolkit::Future<std::shared_ptr<SharedPreferences>> getInstance();

  // Loads `file` now. A missing file means no preferences yet. A file that cannot be read as a
  // JSON object is renamed aside (".corrupt-<n>" appended) with a debugLog line, and the
  // preferences start empty: a damaged file never stops the app.
  static std::shared_ptr<SharedPreferences> open(std::filesystem::path file);

  // Each getter answers nothing when the key is absent or holds a value of another type.
  std::optional<std::string> getString(std::string_view key) const;
  std::optional<bool> getBool(std::string_view key) const;
  std::optional<std::int64_t> getInt(std::string_view key) const;
  bool containsKey(std::string_view key) const;
  std::vector<std::string> getKeys() const;

  // Each write changes memory at once, then the file. The future completes with true once the
  // file holds the change, or fails with Error(io) when it cannot be written (memory keeps the
  // change, so the app goes on consistently until the next start).
  toolkit::Future<bool> setString(std::string_view key, std::string value);
  toolkit::Future<bool> setBool(std::string_view key, bool value);
  toolkit::Future<bool> setInt(std::string_view key, std::int64_t value);
  // Removing an absent key still completes with true.
  toolkit::Future<bool> remove(std::string_view key);
  toolkit::Future<bool> clear();

  const std::filesystem::path& file() const { return file_; }

  // Only open() can make one (it must load the file first).
  struct OpenToken {
   private:
    OpenToken() = default;
    friend class SharedPreferences;
  };
  SharedPreferences(OpenToken, std::filesystem::path file);

 private:
  void load();
  toolkit::Future<bool> persist();

  std::filesystem::path file_;
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
};

}  // namespace packages::os
