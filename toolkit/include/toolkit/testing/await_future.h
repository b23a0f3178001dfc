// Waiting for a future in a test whose loop is driven by the test itself (real worker threads
// answer, so the test pumps the loop until the future completes).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "toolkit/async/future.h"

namespace toolkit::testing {

// The future's value, or its error rethrown. `pumpUntil(done)` runs the loop until `done()` holds
// and answers false when it gave up; a future that never completes then throws
// std::runtime_error; should it complete later, its value or error lands in state the wait shares
// with its listener and is dropped with it. Reads the state directly so that no callback of the
// code under test is added to the future's listeners.
template <class T, class PumpUntil>
T awaitFuture(Future<T> future, PumpUntil&& pumpUntil) {
  // Shared with the listener, which stays registered when the wait gives up: a future that
  // completes after that writes into this, not into the frame of a call that has returned.
  struct Outcome {
    bool done = false;
    std::exception_ptr error;
    std::optional<detail::Stored<T>> value;
  };
  auto outcome = std::make_shared<Outcome>();
  future.stateHandle()->listen([outcome](detail::FutureState<T>& state) {
    outcome->done = true;
    if (state.hasError()) {
      outcome->error = state.error();
    } else {
      outcome->value.emplace(state.value());
    }
  });
  if (!pumpUntil(std::function<bool()>([outcome] { return outcome->done; }))) {
    throw std::runtime_error("future never completed");
  }
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

}  // namespace toolkit::testing
