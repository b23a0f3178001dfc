// Driving, from a test's own thread, a loop that other threads post to (the store's answers and
// listener events arrive through postFromAnyThread). Between rounds the pump blocks until
// another thread posts, never for a fixed time, so that a test waits exactly as long as the
// store takes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"
#include "toolkit/testing/await_future.h"

namespace backend::testing {

// Counts the posts other threads make to one loop, so that the main thread can block until the
// next one instead of sleeping. Thread-safe.
class CrossThreadPosts {
 public:
  // Installs itself as `loop`'s wake-up handler; removes it when destroyed.
  explicit CrossThreadPosts(toolkit::EventLoop& loop);
  ~CrossThreadPosts();
  CrossThreadPosts(const CrossThreadPosts&) = delete;
  CrossThreadPosts& operator=(const CrossThreadPosts&) = delete;

  // Posts counted so far.
  std::uint64_t count() const;
  // Blocks until more than `seen` posts were counted or `deadline` passed.
  void waitBeyond(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const;

 private:
  struct Shared;
  toolkit::EventLoop& loop_;
  std::shared_ptr<Shared> shared_;
};

// Main thread only; the loop must outlive the pump.
class LoopPump {
 public:
  // `turn` runs one round of the work that is ready on the loop (a widget tester's pump, say) and
  // answers true when the loop will have more work without another thread posting (a timer the
  // next round reaches). Without one, a round is runUntilIdle() and answers false.
  explicit LoopPump(toolkit::EventLoop& loop, std::function<bool()> turn = {});

  // Runs rounds until `done`; false when `limit` of real time passed first.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Runs until no message is in flight on `pair` and the loop is idle, so that work started
  // without waiting has landed. Throws std::runtime_error when traffic goes on for 10 s.
  void settle(const engine::HeadlessMessengerPair& pair);

  // The future's value, or its error rethrown; throws std::runtime_error when it never
  // completes.
  template <class T>
  T await(toolkit::Future<T> future) {
    return toolkit::testing::awaitFuture(
        std::move(future), [this](const std::function<bool()>& done) { return pumpUntil(done); });
  }

 private:
  toolkit::EventLoop& loop_;
  std::function<bool()> turn_;
  CrossThreadPosts posts_;
};

}  // namespace backend::testing
