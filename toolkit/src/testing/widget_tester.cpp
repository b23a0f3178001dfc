/*
 * Drives a headless engine on a fake clock for widget tests: it mounts widgets, advances time,
 * draws frames and replays input scripts. It also offers gtest matchers that count finder results.
 * Time moves only when a call advances it, and most calls that send input or change settings drain
 * the event loop before returning. Errors from the loop or the framework are collected rather than
 * failing at once. A test takes them with takeErrors(), and if failOnUntakenErrors is set, any
 * left behind fail the test on destruction.
 */
#include "toolkit/testing/widget_tester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>

#include "toolkit/async/error.h"
#include "toolkit/driving/hit_target.h"

namespace toolkit {

namespace {

// The fake clock is always on, so timers fire only as the tester advances time.
engine::HeadlessEngineOptions engineOptions(const WidgetTesterOptions& o) {
  return {.surfaceSize = o.surfaceSize,
          .devicePixelRatio = o.devicePixelRatio,
          .brightness = o.brightness,
          .locales = o.locales,
          .fakeClock = true,
          .appDataPrefix = "orvella-test"};
}

// Gives the phase's name, a colon and the message, then the context in parentheses; an empty
// context adds no parentheses.
std::string describeFrameworkError(const FrameworkErrorDetails& d) {
  std::string text = std::string(toString(d.phase)) + ": " + d.message;
  if (!d.context.empty()) text += " (" + d.context + ")";
  return text;
}

}  // namespace

// --- TestGesture -------------------------------------------------------------------------------

void TestGesture::moveTo(Offset position) {
  // Turns the absolute target into a delta from the current position, so every move goes through
  // moveBy and its time step.
  moveBy(position - position_);
}

void TestGesture::moveBy(Offset delta) {
  if (!down_) throw std::logic_error("TestGesture moved after it ended");
  // Advances fake time before each move, so every move comes kPointerMoveInterval after the
  // previous step.
  tester_->advanceAndRun(kPointerMoveInterval);
  position_ = position_ + delta;
  tester_->sendPointer(
      pointerEvent(PointerEventKind::move, device_, position_, kPrimaryButton, delta));
}

void TestGesture::up() {
  if (!down_) throw std::logic_error("TestGesture ended twice");
  // Cleared before the event goes out, so a second up() or cancel(), or any later move, throws.
  down_ = false;
  tester_->sendPointer(pointerEvent(PointerEventKind::up, device_, position_));
}

void TestGesture::cancel() {
  if (!down_) throw std::logic_error("TestGesture ended twice");
  down_ = false;
  tester_->sendPointer(pointerEvent(PointerEventKind::cancel, device_, position_));
}

// --- WidgetTester ------------------------------------------------------------------------------

WidgetTester::WidgetTester(WidgetTesterOptions options)
    : options_(std::move(options)),
      engine_(std::make_unique<engine::HeadlessEngine>(engineOptions(options_))) {
  // Exceptions that escape loop tasks are recorded with an uncaught: prefix alongside framework
  // errors.
  engine_->loop().setUncaughtErrorHandler([this](std::exception_ptr error) {
    collect({"uncaught: " + describeException(error), error});
  });
  errorHandler_ =
      std::make_unique<ScopedFrameworkErrorHandler>([this](const FrameworkErrorDetails& d) {
        collect({describeFrameworkError(d), d.error});
      });
  // The callback asks the engine for its root each time, so finders see whatever tree is mounted
  // at that moment.
  finderScope_ = std::make_unique<FinderRootScope>([this] { return engine_->rootElement(); });
}

WidgetTester::~WidgetTester() {
  // The finder scope goes first, since its callback reads from the engine.
  finderScope_.reset();
  // Disposing the tree may still report (a dispose that throws): keep collecting until it is gone.
  engine_.reset();
  errorHandler_.reset();
  // Errors still here were never taken; each is listed on its own line in a single gtest failure.
  if (options_.failOnUntakenErrors && !errors_.empty()) {
    std::string list;
    for (const auto& e : errors_)
      list += "\n  " + e.description;
    ADD_FAILURE() << errors_.size()
                  << " error(s) were reported and not taken with takeErrors():" << list;
  }
}

void WidgetTester::collect(CollectedError error) {
  errors_.push_back(std::move(error));
}

std::vector<CollectedError> WidgetTester::takeErrors() {
  // Hands over everything collected so far and leaves the list empty, so a later call returns only
  // newer errors.
  return std::exchange(errors_, {});
}

void WidgetTester::runAsync() {
  engine_->loop().runUntilIdle();
}

void WidgetTester::advanceAndRun(Duration duration) {
  // A zero duration skips advancing and only runs work that is already due.
  if (duration < Duration::zero()) throw std::invalid_argument("time cannot go backwards");
  if (duration > Duration::zero()) engine_->loop().advance(duration);
  engine_->loop().runUntilIdle();
}

void WidgetTester::pumpWidget(WidgetPtr widget, Duration duration) {
  engine_->setRootWidget(std::move(widget));
  pump(duration);
}

void WidgetTester::pump(Duration duration) {
  advanceAndRun(duration);
  // Returns without a frame when no root is mounted.
  engine_->drawFrame();
  // Post-frame callbacks may have queued work of their own.
  runAsync();
}

// Pumps one step at a time until, after a frame, the engine wants no frame, nothing is ready, no
// timer falls within timerHorizon and no channel message awaits an answer. It returns the number
// of frames pumped. For example, with a step of 10 ms and a timeout of 30 ms, a tree still busy
// after the third pump has 30 ms elapsed, fails there and returns 3.
int WidgetTester::pumpAndSettle(SettleOptions options) {
  if (options.step <= Duration::zero()) throw std::invalid_argument("settle step must be > 0");
  EventLoop& loop = engine_->loop();
  Duration elapsed{0};
  int frames = 0;
  while (true) {
    pump(options.step);
    ++frames;
    elapsed += options.step;

    const bool frameWanted = engine_->frameRequested();
    const bool ready = loop.hasReadyWork();
    const int unanswered = engine_->messengers().pendingCount();
    const auto deadline = loop.nextDeadline();
    // A timer due later than timerHorizon does not hold settling, so a distant timeout does not
    // keep the loop pumping.
    const bool timerSoon = deadline && *deadline - loop.now() <= options.timerHorizon;
    if (!frameWanted && !ready && !timerSoon && unanswered == 0) return frames;

    if (elapsed >= options.timeout) {
      std::ostringstream why;
      why << "pumpAndSettle did not settle after " << frames << " frames ("
          << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()
          << " ms of fake time):";
      if (frameWanted) why << " a frame is requested after every frame (an endless animation?);";
      if (ready) why << " work is still queued;";
      if (timerSoon) {
        why << " a timer is due in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - loop.now()).count()
            << " ms;";
      }
      if (unanswered) why << " " << unanswered << " channel message(s) are unanswered;";
      ADD_FAILURE() << why.str();
      return frames;
    }
    // A plugin answering from a worker thread needs real time to do so.
    if (!frameWanted && !ready && !timerSoon && unanswered) {
      // The sleep adds no fake time; only the next pump's step does.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

std::chrono::microseconds WidgetTester::stamp() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
      engine_->loop().now().time_since_epoch());
}

void WidgetTester::sendPointer(PointerEvent event) {
  // A zero time stamp counts as unset and takes the fake clock's current time.
  if (event.timeStamp == std::chrono::microseconds::zero()) event.timeStamp = stamp();
  engine_->sendPointer(event);
  runAsync();
}

Offset WidgetTester::hittableCenter(const Finder& finder, const char* action) {
  const HitTarget target = hitTarget(engine_->binding(), finder, action);
  // A finder with no hittable target fails the test but still returns a position, so the action
  // goes on.
  if (target.problem) ADD_FAILURE() << *target.problem;
  return target.position;
}

bool WidgetTester::play(const InputScript& script) {
  bool textTaken = true;
  for (const InputStep& step : script) {
    switch (step.kind) {
      case InputStep::Kind::pointer:
        sendPointer(step.pointer);
        break;
      case InputStep::Kind::key:
        sendKeyEvent(step.key);
        break;
      case InputStep::Kind::text:
        // sendText is called before the && test, so every text step is sent even after an earlier
        // one was not taken. The result is false if any step was not taken.
        textTaken = engine_->sendText(step.text) && textTaken;
        runAsync();
        break;
      case InputStep::Kind::wait:
        // A wait marked with frames pumps one frame after advancing; otherwise time passes and due
        // work runs without drawing.
        if (step.frames) {
          pump(step.wait);
        } else {
          advanceAndRun(step.wait);
        }
        break;
    }
  }
  return textTaken;
}

void WidgetTester::tap(const Finder& finder) {
  tapAt(hittableCenter(finder, "tap"));
}

void WidgetTester::tapAt(Offset position) {
  // Each gesture takes a fresh device number, so no two gestures share a pointer device.
  play(tapScript(nextDevice_++, position));
}

void WidgetTester::longPress(const Finder& finder, Duration hold) {
  longPressAt(hittableCenter(finder, "longPress"), hold);
}

void WidgetTester::longPressAt(Offset position, Duration hold) {
  play(longPressScript(nextDevice_++, position, hold));
}

void WidgetTester::drag(const Finder& finder, Offset offset) {
  dragFrom(hittableCenter(finder, "drag"), offset);
}

void WidgetTester::dragFrom(Offset start, Offset offset) {
  play(dragScript(nextDevice_++, start, offset));
}

void WidgetTester::fling(const Finder& finder, Offset offset, double speed) {
  if (speed <= 0) throw std::invalid_argument("fling speed must be > 0");
  play(flingScript(nextDevice_++, hittableCenter(finder, "fling"), offset, speed));
}

TestGesture WidgetTester::startGesture(Offset position) {
  const int device = nextDevice_++;
  // The down event is sent now, and the returned gesture moves and ends that same device.
  sendPointer(pointerEvent(PointerEventKind::down, device, position, kPrimaryButton));
  return TestGesture(*this, device, position);
}

bool WidgetTester::sendKeyEvent(const KeyEvent& event) {
  const bool handled = engine_->sendKey(event);
  runAsync();
  return handled;
}

bool WidgetTester::sendKey(int keyCode, int modifiers, std::string character) {
  // Only the down event carries the character and decides the result; the up is sent whatever the
  // down returned.
  const bool handled =
      sendKeyEvent(keyEvent(KeyEventKind::down, keyCode, modifiers, std::move(character)));
  sendKeyEvent(keyEvent(KeyEventKind::up, keyCode, modifiers));
  return handled;
}

void WidgetTester::enterText(const Finder& field, const std::string& text) {
  const Offset at = hittableCenter(field, "tap");
  // A false from play means some text step found no text-input hook. That is reported as a test
  // failure rather than thrown.
  if (!play(replaceTextScript(nextDevice_++, at, text))) reportUntakenText("enterText", field);
}

void WidgetTester::insertText(const Finder& field, const std::string& text) {
  const Offset at = hittableCenter(field, "tap");
  if (!play(insertTextScript(nextDevice_++, at, text))) reportUntakenText("insertText", field);
}

void WidgetTester::reportUntakenText(const char* action, const Finder& field) {
  ADD_FAILURE() << action << " on " << field.description()
                << ": nothing took the text (is it a focusable text field?)";
}

void WidgetTester::setSurfaceSize(Size logicalSize, double devicePixelRatio) {
  // Unlike the other settings, no work is run here; the engine schedules a frame, so the new size
  // shows at the next pump.
  engine_->setSurfaceSize(logicalSize, devicePixelRatio);
}

void WidgetTester::setBrightness(Brightness brightness) {
  engine_->setBrightness(brightness);
  runAsync();
}

void WidgetTester::setLocales(std::vector<Locale> locales) {
  engine_->setLocales(std::move(locales));
  runAsync();
}

void WidgetTester::writePng(const std::string& path) const {
  engine_->writePng(path);
}

// --- Matchers ----------------------------------------------------------------------------------

namespace {

class FinderCountMatcher final : public ::testing::MatcherInterface<const Finder&> {
 public:
  FinderCountMatcher(int min, int max, std::string what) : min_(min), max_(max), what_(what) {}

  bool MatchAndExplain(const Finder& finder,
                       ::testing::MatchResultListener* listener) const override {
    // For instance, two matches report found 2 for the finder's description, and findsOneWidget
    // fails because 2 is above its maximum of 1.
    const int n = finder.count();
    *listener << "found " << n << " for " << finder.description();
    return n >= min_ && (max_ < 0 || n <= max_);
  }
  void DescribeTo(std::ostream* os) const override { *os << "finds " << what_; }
  void DescribeNegationTo(std::ostream* os) const override { *os << "does not find " << what_; }

 private:
  int min_;
  int max_;  // negative: no upper bound
  std::string what_;
};

::testing::Matcher<const Finder&> counting(int min, int max, std::string what) {
  // MakeMatcher takes ownership of the newly allocated interface object.
  return ::testing::MakeMatcher(new FinderCountMatcher(min, max, std::move(what)));
}

}  // namespace

::testing::Matcher<const Finder&> findsOneWidget() {
  return counting(1, 1, "exactly one widget");
}
::testing::Matcher<const Finder&> findsNothing() {
  return counting(0, 0, "no widget");
}
::testing::Matcher<const Finder&> findsWidgets() {
  // A maximum of -1 leaves findsWidgets without an upper bound.
  return counting(1, -1, "one or more widgets");
}
::testing::Matcher<const Finder&> findsNWidgets(int n) {
  return counting(n, n, "exactly " + std::to_string(n) + " widgets");
}

}  // namespace toolkit
