#pragma once

// A wake-up shared by every process that opens one backend folder: a 32-bit counter in a small
// mapped file, moved after each commit, that change-log followers wait on as a futex, so a
// process waiting hears of another's commit at once. The change log stays the truth: a wait
// also ends at its timeout, so commits of a writer that sends no wake-up are still found by
// polling, and a folder where the file cannot be made falls back to polling alone.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace store::detail {

class WakeSignal {
 public:
  // Maps `file`, creating it when missing. Never throws: on failure waits just sleep.
  explicit WakeSignal(const std::filesystem::path& file);
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  bool shared() const { return word_ != nullptr; }  // false: polling only
  // The counter; read it before looking for changes, then wait on what was read.
  uint32_t current() const;
  // Tells every waiting process that a commit has returned. Thread-safe.
  void notify();
  // Returns once the counter differs from `seen`, on a wake-up, or after `timeout`.
  void wait(uint32_t seen, std::chrono::milliseconds timeout);
  // Ends every wait now (waiters in other processes wake once for nothing).
  void wakeAll();

 private:
  uint32_t* word_ = nullptr;  // in the shared mapping
  // Without a mapping: what wakeAll() moves to end a sleep.
  std::mutex mutex_;
  std::condition_variable cv_;
  uint32_t local_ = 0;
};

}  // namespace store::detail
