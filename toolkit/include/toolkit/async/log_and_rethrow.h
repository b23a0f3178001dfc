// Awaiting a future with its failure written to the debug log on the way through:
//
//   Future<DocumentReference> adding = blocks.add(block);
//   co_await logAndRethrow("blockUser() -> error: ", std::move(adding));
//
// When the future fails, one line, `prefix` followed by describeException(error), goes to
// debugLog and the same error is thrown on from the co_await. The value of a future that
// succeeds comes out unchanged (moved out as a plain co_await would), and nothing is logged.
//
// Why it rethrows: the line is for whoever reads the log, the error is for the program. A
// coroutine that only logged would carry on, and complete, as if the step had worked; the failure
// must still reach the caller that awaits it, or, when nobody does, the loop's uncaught-error
// handler. Where a caller really means to swallow a failure, it says so with its own catch.
//
// This wraps the future's own awaiter and adds no coroutine frame and no extra loop turn, so a
// coroutine resumes exactly when it would with a plain co_await.
//
// REQUIRES: `prefix` outlives the co_await (a literal, or a string of the awaiting coroutine's
// own frame). Name the future before the co_await rather than building it (and its arguments)
// inside the co_await expression: g++ 12 mishandles such temporaries across the suspension.
#pragma once

#include <coroutine>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "toolkit/async/error.h"
#include "toolkit/async/future.h"
#include "toolkit/foundation/debug_log.h"

namespace toolkit {

namespace detail {

template <class T>
class LoggedFailureAwaiter {
 public:
  LoggedFailureAwaiter(std::string_view prefix, FutureAwaiter<T> inner)
      : prefix_(prefix), inner_(std::move(inner)) {}

  bool await_ready() const noexcept { return inner_.await_ready(); }
  void await_suspend(std::coroutine_handle<> awaiting) { inner_.await_suspend(awaiting); }
  T await_resume() const {
    try {
      return inner_.await_resume();
    } catch (...) {
      debugLog(std::string(prefix_) + describeException(std::current_exception()));
      throw;
    }
  }

 private:
  std::string_view prefix_;
  FutureAwaiter<T> inner_;
};

}  // namespace detail

// Awaits a named future; the future stays readable (its value is copied out).
template <class T>
detail::LoggedFailureAwaiter<T> logAndRethrow(std::string_view prefix, const Future<T>& future) {
  return {prefix, future.operator co_await()};
}

// Awaits a temporary or std::move(future), consuming the handle so the value can be moved out.
template <class T>
detail::LoggedFailureAwaiter<T> logAndRethrow(std::string_view prefix, Future<T>&& future) {
  return {prefix, std::move(future).operator co_await()};
}

}  // namespace toolkit
