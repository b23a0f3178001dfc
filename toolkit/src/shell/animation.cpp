/*
 * Drives value animations from frame callbacks: a Ticker asks the WidgetsBinding for one frame
 * callback at a time and reports the time elapsed since its first frame, and an
 * AnimationController turns that elapsed time into a value between its bounds, shaped by a Curve.
 * Every run (forward, reverse, animateTo, repeat) goes through startRun, which stops the ticker
 * before replacing the previous run. Value changes reach the ChangeNotifier listeners and status
 * changes reach a separate listener list, each only when the value or status really differs.
 */
#include "toolkit/shell/animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "toolkit/widgets/binding.h"

namespace toolkit {

// --- Ticker ------------------------------------------------------------------------------------

Ticker::Ticker(std::function<void(Duration)> onTick) : onTick_(std::move(onTick)) {}

// Cancels any pending frame callback, whose lambda captures this ticker.
Ticker::~Ticker() {
  stop();
}

void Ticker::start() {
  if (active_) throw std::logic_error("Ticker already active");
  // The binding is remembered per start so that stop can check it is still the current one before
  // cancelling.
  binding_ = WidgetsBinding::instance();
  if (!binding_) throw std::logic_error("Ticker needs a WidgetsBinding");
  active_ = true;
  // Cleared so that the first frame after this start counts as elapsed zero.
  haveStart_ = false;
  scheduleTick();
}

void Ticker::stop() {
  if (!active_) return;
  active_ = false;
  // The binding may be gone already when a ticker outlives the tree (e.g. a model's controller).
  if (binding_ && WidgetsBinding::instance() == binding_ && callbackId_)
    binding_->cancelFrameCallback(callbackId_);
  callbackId_ = 0;
}

void Ticker::scheduleTick() {
  callbackId_ = binding_->scheduleFrameCallback([this](Duration frameTime) {
    // The callback has fired, so its id is dropped; stop then cancels only the one that
    // scheduleTick below issues.
    callbackId_ = 0;
    if (!active_) return;
    if (!haveStart_) {
      haveStart_ = true;
      startFrameTime_ = frameTime;
    }
    // Ask for the next frame first: the tick may stop (or restart) the ticker.
    scheduleTick();
    // Elapsed time runs from the first delivered frame, not from start(), so the first tick
    // reports zero.
    onTick_(frameTime - startFrameTime_);
  });
}

// --- Curves ------------------------------------------------------------------------------------

double Curve::operator()(double t) const {
  // Input is clamped and the end points return exactly, so a Curve without a transform behaves as
  // linear.
  t = std::clamp(t, 0.0, 1.0);
  if (t == 0 || t == 1 || !transform) return t;
  return transform(t);
}

namespace {
// A cubic Bézier from (0,0) to (1,1) with control points (a,b) and (c,d), solved for x by
// bisection (monotone in x for the standard easings).
Curve cubic(double a, double b, double c, double d) {
  // Bisection finds the parameter m whose x coordinate equals t, then returns the y coordinate at
  // that m.
  return Curve{[=](double t) {
    auto eval = [](double p1, double p2, double m) {
      // One coordinate of the Bézier with end points 0 and 1; called with (a,c) for x and with
      // (b,d) for y.
      return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
    };
    double lo = 0, hi = 1;
    // Forty halvings narrow the interval to 2^-40 of its width.
    for (int i = 0; i < 40; ++i) {
      const double mid = (lo + hi) / 2;
      if (eval(a, c, mid) < t)
        lo = mid;
      else
        hi = mid;
    }
    return eval(b, d, (lo + hi) / 2);
  }};
}
}  // namespace

namespace curves {
const Curve linear{[](double t) { return t; }};
const Curve easeIn = cubic(0.42, 0, 1, 1);
const Curve easeOut = cubic(0, 0, 0.58, 1);
// Its control points are symmetric about (0.5, 0.5): at m = 0.5 both x and y are 0.5, so
// easeInOut(0.5) is 0.5.
const Curve easeInOut = cubic(0.42, 0, 0.58, 1);
}  // namespace curves

// --- AnimationController -----------------------------------------------------------------------

AnimationController::AnimationController(AnimationControllerOptions options)
    : options_(options),
      value_(std::clamp(options.value, options.lowerBound, options.upperBound)),
      ticker_([this](Duration elapsed) { tick(elapsed); }) {
  if (options_.lowerBound > options_.upperBound)
    throw std::invalid_argument("AnimationController: lower bound above upper bound");
  // Starts completed when the clamped initial value is at the upper bound, otherwise dismissed.
  status_ = value_ >= options_.upperBound ? AnimationStatus::completed : AnimationStatus::dismissed;
}

void AnimationController::setValue(double v) {
  // Any run in progress ends; the status can only become completed or dismissed here.
  stop();
  changeValue(std::clamp(v, options_.lowerBound, options_.upperBound));
  setStatus(value_ >= options_.upperBound ? AnimationStatus::completed
                                          : AnimationStatus::dismissed);
}

// Scales the full duration by the share of the range to cover. Example: bounds 0 to 1, duration
// 300, value 0.75, forward distance 0.25 gives 75. Backward runs use reverseDuration when it is
// positive.
Duration AnimationController::scaled(double distance, bool backwards) const {
  const double range = options_.upperBound - options_.lowerBound;
  const Duration full = backwards && options_.reverseDuration.count() > 0 ? options_.reverseDuration
                                                                          : options_.duration;
  // A zero range yields a zero duration, which startRun treats as an immediate jump.
  if (range <= 0) return Duration::zero();
  return Duration(int64_t(std::llround(double(full.count()) * std::abs(distance) / range)));
}

void AnimationController::forward() {
  startRun(
      {value_, options_.upperBound, scaled(options_.upperBound - value_, false), curves::linear});
}

void AnimationController::reverse() {
  startRun(
      {value_, options_.lowerBound, scaled(value_ - options_.lowerBound, true), curves::linear});
}

void AnimationController::animateTo(double target, Duration duration, const Curve& curve) {
  target = std::clamp(target, options_.lowerBound, options_.upperBound);
  // A non-positive duration is derived from the distance, with a lower target counted as backwards
  // for reverseDuration.
  if (duration.count() <= 0) duration = scaled(target - value_, target < value_);
  startRun({value_, target, duration, curve});
}

void AnimationController::repeat(bool reverse) {
  // Always covers the full bounds from lowerBound with the forward duration, whatever the current
  // value.
  Run r{options_.lowerBound, options_.upperBound, options_.duration, curves::linear};
  r.repeating = true;
  r.pingPong = reverse;
  startRun(std::move(r));
}

void AnimationController::stop() {
  ticker_.stop();
}

void AnimationController::startRun(Run run) {
  ticker_.stop();
  run_ = std::move(run);
  // A non-repeating run with nothing to animate jumps to its target; the status becomes completed
  // or dismissed at a bound and otherwise stays as it was.
  if (!run_.repeating && (run_.duration.count() <= 0 || run_.from == run_.to)) {
    changeValue(run_.to);
    setStatus(run_.to >= options_.upperBound   ? AnimationStatus::completed
              : run_.to <= options_.lowerBound ? AnimationStatus::dismissed
                                               : status_);
    return;
  }
  // tick divides by this duration.
  if (run_.repeating && run_.duration.count() <= 0)
    throw std::invalid_argument("AnimationController::repeat needs a duration");
  setStatus(run_.to >= run_.from ? AnimationStatus::forward : AnimationStatus::reverse);
  ticker_.start();
}

void AnimationController::tick(Duration elapsed) {
  // Elapsed time as a fraction of the run's duration.
  const double t = double(elapsed.count()) / double(run_.duration.count());
  if (run_.repeating) {
    // Example: t = 2.3 gives cycle 2 and phase 0.3. With pingPong, t = 1.3 is in odd cycle 1, so
    // phase becomes 0.7 and status reverse. Repeating runs do not end here; only stop ends them.
    const double cycles = std::floor(t);
    double phase = t - cycles;
    bool backwards = false;
    if (run_.pingPong && int64_t(cycles) % 2 == 1) {
      phase = 1 - phase;
      backwards = true;
    }
    setStatus(backwards ? AnimationStatus::reverse : AnimationStatus::forward);
    changeValue(run_.from + (run_.to - run_.from) * run_.curve(phase));
    return;
  }
  // The last tick lands exactly on the target; the ticker stops first, so a listener may start a
  // new run from the notifications below.
  if (t >= 1) {
    ticker_.stop();
    changeValue(run_.to);
    setStatus(run_.to >= options_.upperBound   ? AnimationStatus::completed
              : run_.to <= options_.lowerBound ? AnimationStatus::dismissed
                                               : status_);
    return;
  }
  changeValue(run_.from + (run_.to - run_.from) * run_.curve(t));
}

void AnimationController::changeValue(double v) {
  // Exact comparison: an unchanged value notifies nobody.
  if (v == value_) return;
  value_ = v;
  notifyListeners();
}

void AnimationController::setStatus(AnimationStatus s) {
  if (s == status_) return;
  status_ = s;
  // Iterating a copy lets a listener add or remove status listeners during the call.
  auto listeners = statusListeners_;  // a listener may remove itself
  for (auto& [id, fn] : listeners)
    fn(s);
}

ChangeNotifier::ListenerId AnimationController::addStatusListener(
    std::function<void(AnimationStatus)> listener) {
  const auto id = nextStatusId_++;
  statusListeners_.emplace_back(id, std::move(listener));
  return id;
}

void AnimationController::removeStatusListener(ChangeNotifier::ListenerId id) {
  // An unknown id removes nothing.
  std::erase_if(statusListeners_, [id](const auto& p) { return p.first == id; });
}

}  // namespace toolkit
