#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "document/testing/error_of.h"
#include "store/error.h"
#include "store/sqlite_document_store.h"
#include "toolkit/testing/temp_dir.h"

namespace store::testing {

using ::toolkit::testing::TempDir;

// Collects what a listener delivers, for waiting on from the test thread.
template <typename Snapshot>
class Recorder {
 public:
  void add(const Snapshot& s) {
    std::lock_guard lock(m_);
    items_.push_back(s);
    cv_.notify_all();
  }
  // Waits until at least n snapshots arrived; false on timeout.
  bool waitFor(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, timeout, [&] { return items_.size() >= n; });
  }
  std::vector<Snapshot> items() {
    std::lock_guard lock(m_);
    return items_;
  }
  size_t size() {
    std::lock_guard lock(m_);
    return items_.size();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<Snapshot> items_;
};

// Every failure of the store is the document error.
using ::document::testing::errorOf;

inline std::vector<std::string> ids(const QuerySnapshot& s) {
  std::vector<std::string> out;
  for (const auto& d : s.docs)
    out.push_back(d.id());
  return out;
}

}  // namespace store::testing
