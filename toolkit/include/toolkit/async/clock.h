// Time for the event loop: a real steady clock, or a fake one that moves only when told.
#pragma once

#include <chrono>

namespace toolkit {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A source of monotonic time. Main-thread only unless an implementation says otherwise.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
};

// std::chrono::steady_clock. Thread-safe.
class RealClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// Time stands still until set or advanced. Starts at an arbitrary fixed point, not zero, so
// that code subtracting durations from "now" does not underflow. Use EventLoop::advance to
// move time and fire the timers it passes; setting the clock directly fires nothing.
class FakeClock final : public Clock {
 public:
  static constexpr TimePoint kStart = TimePoint(std::chrono::hours(24));

  TimePoint now() const override { return now_; }
  // Moves time forward; a time point in the past is ignored (time never goes back).
  void setNow(TimePoint t) {
    if (t > now_) now_ = t;
  }
  void advanceBy(Duration d) { setNow(now_ + d); }

 private:
  TimePoint now_ = kStart;
};

}  // namespace toolkit
