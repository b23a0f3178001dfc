#pragma once

// Follows the change log for commits of the folder's other processes and hands what they
// changed to the listeners. Woken at once by the folder's wake signal, which this store's own
// commits move too; and looking every poll interval, for writers that send no wake-up.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "listener_hub.h"
#include "sqlite_util.h"
#include "wake_signal.h"

namespace store::detail {

class ChangeFollower {
 public:
  // Opens its own connection to `dbFile` and the wake signal in `dir`; changes from now on
  // are followed. Entries marked `origin` are this store's own and skipped. Throws StoreError.
  ChangeFollower(const std::filesystem::path& dir, const std::string& dbFile, uint64_t origin,
                 std::chrono::milliseconds pollInterval, ListenerHub& listeners);
  ~ChangeFollower() { stop(); }

  void start();  // starts the follower thread
  void stop();   // ends it; idempotent
  // Tells every follower of the folder that a commit has returned. Thread-safe.
  void notifyCommit() { wake_->notify(); }

 private:
  void followLoop();

  uint64_t origin_;                         // this store's mark in the change log
  std::chrono::milliseconds pollInterval_;  // the longest wait between two looks
  ListenerHub& listeners_;                  // where the changes found go
  Connection pollDb_;                       // follower thread only
  int64_t lastSeq_ = 0;                     // the last change-log entry read
  std::unique_ptr<WakeSignal> wake_;        // shared with the folder's other processes
  std::atomic<bool> stopping_{false};
  std::thread follower_;
};

}  // namespace store::detail
