// The one debug log of the system: a line to standard error, optionally collected by tests.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// Writes `text` and a newline to standard error as one line, and hands it to every live
// DebugLogCapture. Thread-safe: lines from different threads never interleave.
void debugLog(std::string_view text);

// Collects every debugLog line written while it lives (RAII; for tests). Captures may nest;
// each live capture receives every line. Still echoes to stderr unless `echo` is false.
class DebugLogCapture {
 public:
  explicit DebugLogCapture(bool echo = true);
  ~DebugLogCapture();
  DebugLogCapture(const DebugLogCapture&) = delete;
  DebugLogCapture& operator=(const DebugLogCapture&) = delete;

  // A copy of the lines so far (safe while other threads log).
  std::vector<std::string> lines() const;
  // True if some line contains `part`.
  bool contains(std::string_view part) const;
  void clear();

 private:
  friend void debugLog(std::string_view text);
  bool echo_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace toolkit
