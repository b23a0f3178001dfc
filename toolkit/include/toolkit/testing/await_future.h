// Waiting for a future in a test whose loop is driven by the test itself (real worker threads
// answer, so the test pumps the loop until the future completes).
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "toolkit/async/future.h"

namespace toolkit::testing {

// The future's value, or its error rethrown. `pumpUntil(done)` runs the loop until `done()` holds
// and answers false when it gave up; a future that never completes then throws
// std::runtime_error. Reads the state directly so that no callback of the code under test is
// added to the future's listeners.
template <class T, class PumpUntil>
T awaitFuture(Future<T> future, PumpUntil&& pumpUntil) {
  bool done = false;
  std::exception_ptr error;
  std::optional<detail::Stored<T>> value;
  future.stateHandle()->listen([&](detail::FutureState<T>& state) {
    done = true;
    if (state.hasError()) {
      error = state.error();
    } else {
      value.emplace(state.value());
    }
  });
  if (!pumpUntil(std::function<bool()>([&] { return done; }))) {
    throw std::runtime_error("future never completed");
  }
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*value);
}

}  // namespace toolkit::testing
