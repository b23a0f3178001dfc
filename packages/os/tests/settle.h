#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"

namespace packages::os::testing {

// A completed future's outcome; keeps the future's state alive for as long as it is held.
template <class T>
class Settled {
 public:
  explicit Settled(std::shared_ptr<toolkit::detail::FutureState<T>> state)
      : state_(std::move(state)) {}
  bool completed() const { return state_->completed(); }
  bool hasError() const { return state_->hasError(); }
  const std::exception_ptr& error() const { return state_->error(); }
  const toolkit::detail::Stored<T>& value() const { return state_->value(); }

 private:
  std::shared_ptr<toolkit::detail::FutureState<T>> state_;
};

// Runs `loop` until `future` completes (worker results arrive through postFromAnyThread) or
// `limit` passes. Marks the future as listened to, so a failure the test inspects is not also
// reported as uncaught.
template <class T>
Settled<T> settle(toolkit::EventLoop& loop, const toolkit::Future<T>& future,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  std::shared_ptr<toolkit::detail::FutureState<T>> state = future.stateHandle();
  state->listen([](toolkit::detail::FutureState<T>&) {});
  const auto deadline = std::chrono::steady_clock::now() + limit;
  loop.runUntilIdle();
  while (!state->completed() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loop.runUntilIdle();
  }
  EXPECT_TRUE(state->completed()) << "future did not complete";
  return Settled<T>(std::move(state));
}

// The kind of the error `future` failed with; fails the test when it did not fail.
template <class T>
toolkit::ErrorKind failureKind(toolkit::EventLoop& loop, const toolkit::Future<T>& future) {
  const Settled<T> state = settle(loop, future);
  EXPECT_TRUE(state.completed() && state.hasError());
  return state.completed() && state.hasError() ? toolkit::errorKindOf(state.error())
                                               : toolkit::ErrorKind::unknown;
}

}  // namespace packages::os::testing
