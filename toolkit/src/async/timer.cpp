/*
 * Creates timers on a given loop or on the thread's current loop, where a missing loop raises a
 * state error. Cancellation still works after the loop has gone.
 */
#include "toolkit/async/timer.h"

namespace toolkit {

Timer Timer::oneShot(Duration delay, std::function<void()> callback) {
  return oneShot(EventLoop::currentOrThrow(), delay, std::move(callback));
}

Timer Timer::periodic(Duration period, std::function<void()> callback) {
  return periodic(EventLoop::currentOrThrow(), period, std::move(callback));
}

Timer Timer::oneShot(EventLoop& loop, Duration delay, std::function<void()> callback) {
  return Timer(loop.startTimer(delay, Duration::zero(), std::move(callback)));
}

Timer Timer::periodic(EventLoop& loop, Duration period, std::function<void()> callback) {
  // The first tick comes one period after start. A period below one clock unit repeats every unit.
  return Timer(loop.startTimer(period, std::max(period, Duration(1)), std::move(callback)));
}

void Timer::cancel() {
  if (!state_ || !state_->active) return;
  if (state_->loop) {
    state_->loop->cancelTimer(state_);
  } else {
    state_->active = false;
    if (!state_->running) state_->callback = nullptr;
  }
}

}  // namespace toolkit
