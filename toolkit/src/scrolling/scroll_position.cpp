/*
 * ScrollPosition holds one scrollable's offset and content range and keeps moves inside that
 * range. It animates with a Ticker, and a Completer's future reports when each run ends.
 * ScrollController keeps the attached positions, forwards jumps and animations to every one, and
 * relays their change notifications to its own listeners. Dimension changes from applyDimensions
 * and correctBy notify after the frame through a post-frame callback, while setPixels notifies at
 * once.
 */
#include <algorithm>
#include <stdexcept>

#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/widgets/binding.h"

namespace toolkit {

ScrollPosition::ScrollPosition(double initialPixels) : pixels_(initialPixels) {}

ScrollPosition::~ScrollPosition() {
  // An animation cut short by the scrollable going away still ends for whoever awaits it.
  if (run_.done && !run_.done->isCompleted()) run_.done->complete();
}

double ScrollPosition::clampToRange(double v) const {
  // Before layout gives a range, only negative offsets are cut off.
  if (!haveDimensions_) return std::max(v, 0.0);
  // The upper bound is never below min_: with min 0 and max -10 every value becomes 0.
  return std::clamp(v, min_, std::max(min_, max_));
}

void ScrollPosition::setPixels(double value) {
  if (value == pixels_) return;
  pixels_ = value;
  notifyListeners();
}

void ScrollPosition::stopAnimation() {
  if (ticker_) ticker_->stop();
  if (run_.done) {
    // The completer leaves run_ before it completes, so code run on completion finds no current
    // run and may start another that isn't cleared here.
    auto done = std::move(run_.done);
    run_.done.reset();
    if (!done->isCompleted()) done->complete();
  }
}

void ScrollPosition::jumpTo(double value) {
  stopAnimation();
  setPixels(clampToRange(value));
}

Future<void> ScrollPosition::animateTo(double value, Duration duration, const Curve& curve) {
  stopAnimation();
  const double target = clampToRange(value);
  // With no time to run, or already at the target, it jumps and returns a completed future.
  if (duration <= Duration::zero() || target == pixels_) {
    setPixels(target);
    return Future<void>::value();
  }
  // With from 100 and to 400 over 200 ms on a linear curve, a tick at 50 ms sets 175.
  run_ = Run{pixels_, target, duration, curve, std::make_shared<Completer<void>>()};
  auto future = run_.done->future();
  if (!ticker_) {
    // One ticker is made and reused; its callback reads run_ on every tick, so later runs drive it
    // too.
    ticker_ = std::make_unique<Ticker>([this](Duration elapsed) {
      const double t = std::min(1.0, double(elapsed.count()) / double(run_.duration.count()));
      // The last tick uses exactly 1, so the run lands on its target whatever the curve returns.
      const double eased = t >= 1 ? 1 : run_.curve(t);
      // The range may have changed under the run (content grew); stay inside it.
      setPixels(clampToRange(run_.from + (run_.to - run_.from) * eased));
      if (t >= 1) stopAnimation();
    });
  }
  ticker_->start();
  return future;
}

double ScrollPosition::applyUserOffset(double delta) {
  stopAnimation();
  const double wanted = pixels_ + delta;
  const double applied = clampToRange(wanted);
  setPixels(applied);
  // Returns the part that didn't fit, which is overscroll: at pixels 10 with delta -25 and min 0,
  // it applies 0 and returns -15.
  return wanted - applied;
}

void ScrollPosition::applyDimensions(double viewport, double minExtent, double maxExtent,
                                     bool estimated) {
  maxExtent = std::max(minExtent, maxExtent);
  // A start page set before the first layout becomes pixels now: page 2 with a 300 px viewport
  // gives 600.
  if (!haveDimensions_ && startPage_ != 0) pixels_ = startPage_ * viewport;
  const bool changed = !haveDimensions_ || viewport != viewport_ || minExtent != min_ ||
                       maxExtent != max_ || estimated != estimated_;
  estimated_ = estimated;
  viewport_ = viewport;
  min_ = minExtent;
  max_ = maxExtent;
  haveDimensions_ = true;
  bool pixelsChanged = false;
  // An animation keeps its own clamping; a resting position follows the content.
  const double clamped = clampToRange(pixels_);
  if (clamped != pixels_) {
    pixels_ = clamped;
    pixelsChanged = true;
  }
  if (changed || pixelsChanged) notifyAfterFrame();
}

void ScrollPosition::correctBy(double delta) {
  if (delta == 0) return;
  pixels_ += delta;
  totalCorrection_ += delta;
  // Both ends of a running animation shift with the correction, so it stays aimed at the same
  // content.
  if (run_.done) {
    run_.from += delta;
    run_.to += delta;
  }
  notifyAfterFrame();
}

void ScrollPosition::notifyAfterFrame() {
  // Coalesces: at most one pending callback, however many changes a frame brings.
  if (notifyPending_) return;
  WidgetsBinding* binding = WidgetsBinding::instance();
  // Without a binding nothing is scheduled, and notifyPending_ stays false.
  if (!binding) return;
  notifyPending_ = true;
  // The weak token expires once the position and its alive_ are gone, so a late callback touches
  // nothing.
  binding->addPostFrameCallback([this, token = std::weak_ptr<char>(alive_)] {
    if (token.expired()) return;
    notifyPending_ = false;
    notifyListeners();
  });
}

// ---- ScrollController -----------------------------------------------------------------------

ScrollController::~ScrollController() = default;

ScrollPosition& ScrollController::position() const {
  if (positions_.empty())
    throw std::logic_error("ScrollController is not attached to a scroll view");
  // Accessing position with none or several attached throws logic_error.
  if (positions_.size() > 1) {
    throw std::logic_error("ScrollController is attached to several scroll views");
  }
  return *positions_.front();
}

void ScrollController::jumpTo(double value) {
  // Loops over a copy, so positions attached or detached during a jump don't break the iteration.
  for (const auto& p : std::vector(positions_))
    p->jumpTo(value);
}

Future<void> ScrollController::animateTo(double value, Duration duration, const Curve& curve) {
  if (positions_.empty()) return Future<void>::value();
  std::vector<Future<void>> runs;
  for (const auto& p : std::vector(positions_))
    runs.push_back(p->animateTo(value, duration, curve));
  // A single run's future is returned as is; several are joined with wait.
  if (runs.size() == 1) return runs.front();
  return Future<void>::wait(std::move(runs));
}

std::shared_ptr<ScrollPosition> ScrollController::createPosition() {
  return std::make_shared<ScrollPosition>(initialScrollOffset_);
}

void ScrollController::attach(std::shared_ptr<ScrollPosition> position) {
  // listenerIds_ runs parallel to positions_, with matching indices, which detach relies on.
  listenerIds_.push_back(position->addListener([this] { notifyListeners(); }));
  positions_.push_back(std::move(position));
}

void ScrollController::detach(const std::shared_ptr<ScrollPosition>& position) {
  auto it = std::find(positions_.begin(), positions_.end(), position);
  if (it == positions_.end()) return;
  const size_t i = size_t(it - positions_.begin());
  position->removeListener(listenerIds_[i]);
  positions_.erase(it);
  listenerIds_.erase(listenerIds_.begin() + long(i));
}

}  // namespace toolkit
