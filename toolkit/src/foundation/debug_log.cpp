/*
 * Sends debug lines to every registered capture, and to standard error when no capture is
 * registered or any capture asks for echo. Captures join one process-wide list in their
 * constructor and leave it in their destructor, under that list's mutex; each capture also locks
 * its own mutex, so its lines can be read while other threads log.
 */
#include "toolkit/foundation/debug_log.h"

#include <algorithm>
#include <cstdio>

namespace toolkit {
namespace {

struct Sinks {
  std::mutex mutex;
  std::vector<DebugLogCapture*> captures;
};

// A function-local static is built on first use, so logging during static initialization still
// finds the list ready.
Sinks& sinks() {
  static Sinks instance;
  return instance;
}

}  // namespace

void debugLog(std::string_view text) {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  // The global lock is held through the write, so two calls never interleave their lines on
  // standard error.
  bool echo = s.captures.empty();
  for (DebugLogCapture* capture : s.captures) {
    std::lock_guard captureLock(capture->mutex_);
    capture->lines_.emplace_back(text);
    echo = echo || capture->echo_;
  }
  if (echo) {
    std::string line(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

DebugLogCapture::DebugLogCapture(bool echo) : echo_(echo) {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

DebugLogCapture::~DebugLogCapture() {
  Sinks& s = sinks();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

std::vector<std::string> DebugLogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool DebugLogCapture::contains(std::string_view part) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

void DebugLogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace toolkit
