// Coroutines on the event loop. Future<T> is itself a coroutine type (see future.h) and can be
// co_awaited; Task is the fire-and-forget kind.
//
//   Task refresh(Model& m) { auto users = co_await m.load(); m.show(users); }
//
// A Task starts at once, runs synchronously to its first co_await and resumes as microtasks of
// the loop that was current when it started (never on a worker thread). An exception escaping
// it goes to that loop's uncaught-error handler. A Task suspended on a future that is abandoned
// (its completer dropped unfinished) is destroyed without resuming; its locals are destroyed.
// As with any coroutine, parameters are kept by value in the frame but a lambda's captures are
// not: write coroutines as functions taking their inputs as parameters.
#pragma once

#include <coroutine>
#include <exception>

#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"

namespace toolkit {

class Task {
 public:
  class promise_type {
   public:
    // Throws Error(state) when no loop is current.
    promise_type() : loop_(&EventLoop::currentOrThrow()) {}
    Task get_return_object() noexcept { return Task(); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { loop_->reportUncaughtError(std::current_exception()); }

   private:
    EventLoop* loop_;
  };

 private:
  Task() = default;
};

// Suspends the coroutine until the loop's next microtask turn.
inline Future<void> yieldToLoop() {
  return Future<void>::value();
}

}  // namespace toolkit
