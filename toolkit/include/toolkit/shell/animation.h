// Frame-driven animation: a ticker called once per frame, animation controllers that run a
// value between bounds over a duration, and easing curves. Main thread only; frames come from
// the current WidgetsBinding, so time moves with the frames (fake time in tests).
#pragma once

#include <functional>
#include <memory>

#include "toolkit/async/clock.h"
#include "toolkit/shell/change_notifier.h"

namespace toolkit {

class WidgetsBinding;

// Calls onTick with the time elapsed since start() at the start of every frame while active.
// Requests frames as long as it runs. Destroying it stops it.
class Ticker {
 public:
  explicit Ticker(std::function<void(Duration elapsed)> onTick);
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // Throws std::logic_error when already active or when no binding exists.
  void start();
  void stop();
  bool isActive() const { return active_; }

 private:
  void scheduleTick();

  std::function<void(Duration)> onTick_;
  WidgetsBinding* binding_ = nullptr;
  int callbackId_ = 0;
  bool active_ = false;
  bool haveStart_ = false;
  Duration startFrameTime_{};
};

// An easing curve mapping t in [0, 1] to progress (0 at 0, 1 at 1).
struct Curve {
  std::function<double(double)> transform;
  double operator()(double t) const;
};

namespace curves {
extern const Curve linear;
extern const Curve easeIn;
extern const Curve easeOut;
extern const Curve easeInOut;
}  // namespace curves

enum class AnimationStatus { dismissed, forward, reverse, completed };

struct AnimationControllerOptions {
  Duration duration = std::chrono::milliseconds(300);
  Duration reverseDuration{};  // zero: the same as duration
  double lowerBound = 0;
  double upperBound = 1;
  double value = 0;  // the initial value (clamped into the bounds)
};

// A value that runs between bounds over time. Listeners (ChangeNotifier) hear every value
// change; status listeners hear changes of direction or rest. Needs a binding while running.
class AnimationController final : public ChangeNotifier {
 public:
  explicit AnimationController(AnimationControllerOptions options = {});

  double value() const { return value_; }
  // Stops any run and jumps to v (clamped); listeners are told.
  void setValue(double v);
  AnimationStatus status() const { return status_; }
  bool isAnimating() const { return ticker_.isActive(); }
  Duration duration() const { return options_.duration; }
  void setDuration(Duration d) { options_.duration = d; }

  // Runs to the upper (lower) bound from the current value, taking the part of the duration
  // that the remaining distance needs.
  void forward();
  void reverse();
  // Runs to `target` over `duration` (zero: the part of the controller's duration) on a curve.
  void animateTo(double target, Duration duration = {}, const Curve& curve = curves::linear);
  // Runs from lower to upper bound again and again (back and forth when `reverse`).
  void repeat(bool reverse = false);
  void stop();

  ChangeNotifier::ListenerId addStatusListener(std::function<void(AnimationStatus)> listener);
  void removeStatusListener(ChangeNotifier::ListenerId id);

 private:
  struct Run {
    double from = 0, to = 0;
    Duration duration{};
    Curve curve;
    bool repeating = false, pingPong = false;
  };
  void startRun(Run run);
  void tick(Duration elapsed);
  void setStatus(AnimationStatus s);
  void changeValue(double v);
  Duration scaled(double distance, bool backwards) const;

  AnimationControllerOptions options_;
  double value_ = 0;
  AnimationStatus status_ = AnimationStatus::dismissed;
  Run run_;
  Ticker ticker_;
  std::vector<std::pair<ChangeNotifier::ListenerId, std::function<void(AnimationStatus)>>>
      statusListeners_;
  ChangeNotifier::ListenerId nextStatusId_ = 1;
};

}  // namespace toolkit
