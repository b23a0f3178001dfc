// One-shot and periodic timers on the current event loop, as RAII handles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "toolkit/async/clock.h"
#include "toolkit/async/event_loop.h"

namespace toolkit {

// Owns a running timer: destroying or cancelling the handle stops it. Move-only. Main thread
// only. An exception from the callback goes to the loop's uncaught-error handler; a periodic
// timer keeps ticking after it. Cancelling from inside the callback is allowed.
class Timer {
 public:
  Timer() = default;  // no timer; isActive() is false
  ~Timer() { cancel(); }
  Timer(Timer&& other) noexcept = default;
  Timer& operator=(Timer&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }

  // Calls `callback` once after `delay` on the current loop (throws Error(state) if none).
  [[nodiscard]] static Timer oneShot(Duration delay, std::function<void()> callback);
  // Calls `callback` every `period` (at least 1 ns) on the current loop until cancelled.
  // A loop that fell behind skips the missed ticks rather than firing them in a burst; tick()
  // still counts every period that elapsed.
  [[nodiscard]] static Timer periodic(Duration period, std::function<void()> callback);
  // The same on an explicit loop.
  [[nodiscard]] static Timer oneShot(EventLoop& loop, Duration delay,
                                     std::function<void()> callback);
  [[nodiscard]] static Timer periodic(EventLoop& loop, Duration period,
                                      std::function<void()> callback);

  // Stops the timer; the callback's captures are released. Idempotent.
  void cancel();
  // True until a one-shot timer fired, or the timer was cancelled (or its loop destroyed).
  bool isActive() const { return state_ && state_->active; }
  // Periods elapsed so far (1 after a one-shot timer fired); inside the callback it counts the
  // current tick.
  int64_t tick() const { return state_ ? state_->ticks : 0; }

 private:
  explicit Timer(std::shared_ptr<detail::TimerState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::TimerState> state_;
};

}  // namespace toolkit
