// WidgetTester: drives a widget tree over the headless engine from a GoogleTest test.
//
//   TEST(Counter, TapIncrements) {
//     WidgetTester tester;
//     tester.pumpWidget(make<CounterApp>());
//     tester.tap(find::text("+"));
//     tester.pump();
//     EXPECT_THAT(find::text("1"), findsOneWidget());
//   }
//
// Time is fake: it moves only through pump(duration) and pumpAndSettle(). Framework errors and
// uncaught async errors are collected; the test fails at the tester's end if some were left
// untaken (takeErrors()). One tester per thread at a time is the finders' root. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "toolkit/async/clock.h"
#include "toolkit/driving/finder.h"
#include "toolkit/driving/input_script.h"
#include "toolkit/testing/headless/headless_engine.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/gestures/events.h"

namespace toolkit {

using namespace std::chrono_literals;

struct WidgetTesterOptions {
  Size surfaceSize{800, 600};
  double devicePixelRatio = 1.0;
  Brightness brightness = Brightness::light;
  std::vector<Locale> locales{{"en", "US"}};
  // Fail the test at the end when errors were reported and never taken.
  bool failOnUntakenErrors = true;
};

struct SettleOptions {
  Duration step = 100ms;  // fake time between frames
  // Timers due further away than this do not keep the tree from settling (a periodic refresh
  // every minute is not an animation).
  Duration timerHorizon = 10s;
  // Give up (and fail the test) after this much fake time.
  Duration timeout = std::chrono::minutes(10);
};

// One reported failure: a framework error (build, layout, paint, event) or an uncaught async one.
struct CollectedError {
  std::string description;   // "build: <message> (building Counter)", "uncaught: <message>"
  std::exception_ptr error;  // may be null for errors the framework detected itself
};

// A pointer held down for a multi-step gesture (drag in steps, custom timing). Each move first
// advances fake time by 16 ms, like a 60 Hz input device. Moving or ending it after up() or
// cancel() throws std::logic_error. Valid while its WidgetTester lives.
class TestGesture {
 public:
  void moveBy(Offset delta);
  void moveTo(Offset position);
  void up();
  void cancel();
  Offset position() const { return position_; }

 private:
  friend class WidgetTester;
  TestGesture(class WidgetTester& tester, int device, Offset position)
      : tester_(&tester), device_(device), position_(position) {}
  WidgetTester* tester_;
  int device_;
  Offset position_;
  bool down_ = true;
};

class WidgetTester {
 public:
  explicit WidgetTester(WidgetTesterOptions options = {});
  // Unmounts the tree; fails the current test when errors were left untaken.
  ~WidgetTester();
  WidgetTester(const WidgetTester&) = delete;
  WidgetTester& operator=(const WidgetTester&) = delete;

  engine::HeadlessEngine& engine() { return *engine_; }
  EventLoop& loop() { return engine_->loop(); }
  TimePoint now() { return engine_->loop().now(); }

  // --- Frames and time ----------------------------------------------------------------------
  // Makes `widget` the root and pumps one frame (after `duration`).
  void pumpWidget(WidgetPtr widget, Duration duration = Duration::zero());
  // Advances fake time by `duration`, running the timers it passes at their own times and the
  // work they cause, then draws a frame.
  void pump(Duration duration = Duration::zero());
  // Pumps frames `options.step` apart until no frame is requested, no work is ready and no timer
  // is due within the horizon. Returns the number of frames pumped; fails the test (non-fatal)
  // with what kept it busy when the timeout passes.
  int pumpAndSettle(SettleOptions options = {});
  // Runs ready tasks and microtasks without moving time or drawing.
  void runAsync();

  // --- Actions (positions are logical window coordinates) -----------------------------------
  // Down and up at the centre of the single match. Fails the test (non-fatal) when that point
  // hits nothing of the match (covered or off-screen), and sends the events anyway.
  void tap(const Finder& finder);
  void tapAt(Offset position);
  // Down, hold for `hold` (past the long-press delay by default), up.
  void longPress(const Finder& finder, Duration hold = 600ms);
  void longPressAt(Offset position, Duration hold = 600ms);
  // Down at the centre, move by `offset` in a few steps, up.
  void drag(const Finder& finder, Offset offset);
  void dragFrom(Offset start, Offset offset);
  // A quick drag ending at `speed` logical pixels per second.
  void fling(const Finder& finder, Offset offset, double speed);
  // Presses at a position and returns the held pointer.
  TestGesture startGesture(Offset position);
  // A raw event (logical window coordinates); a zero timeStamp is set to the fake clock's now.
  void sendPointer(PointerEvent event);
  // Key down (and up unless `down` only); returns whether the binding handled the down.
  bool sendKey(int keyCode, int modifiers = 0, std::string character = {});
  bool sendKeyEvent(const KeyEvent& event);
  // Replaces the whole text of the field found, as a user would: taps it, selects all
  // (Ctrl+A), then types `text` as committed input; an empty `text` clears the field (Delete).
  // Fails the test when nothing took the text.
  void enterText(const Finder& field, const std::string& text);
  // Taps the field found and types `text` where the tap put the caret, keeping the text that
  // was there. Fails the test when nothing took the text.
  void insertText(const Finder& field, const std::string& text);

  // --- Platform -----------------------------------------------------------------------------
  void setSurfaceSize(Size logicalSize, double devicePixelRatio = 1.0);
  void setBrightness(Brightness brightness);
  void setLocales(std::vector<Locale> locales);

  // --- Errors -------------------------------------------------------------------------------
  // The errors reported since the last call, oldest first; they no longer fail the test.
  std::vector<CollectedError> takeErrors();
  bool hasErrors() const { return !errors_.empty(); }

  // --- Output -------------------------------------------------------------------------------
  // The last frame drawn.
  const Bitmap& frame() const { return engine_->surface(); }
  // Writes the last frame as PNG; throws PaintingError on I/O failure.
  void writePng(const std::string& path) const;

 private:
  friend class TestGesture;
  void collect(CollectedError error);
  Offset hittableCenter(const Finder& finder, const char* action);
  // Plays a gesture script on the fake clock; false when some typed text found no taker.
  bool play(const InputScript& script);
  void reportUntakenText(const char* action, const Finder& field);
  void advanceAndRun(Duration duration);
  std::chrono::microseconds stamp();

  WidgetTesterOptions options_;
  std::vector<CollectedError> errors_;
  std::unique_ptr<engine::HeadlessEngine> engine_;
  std::unique_ptr<ScopedFrameworkErrorHandler> errorHandler_;
  std::unique_ptr<FinderRootScope> finderScope_;
  int nextDevice_ = 1;
};

// gmock matchers for finders: EXPECT_THAT(find::text("OK"), findsOneWidget()).
::testing::Matcher<const Finder&> findsOneWidget();
::testing::Matcher<const Finder&> findsNothing();
::testing::Matcher<const Finder&> findsWidgets();  // one or more
::testing::Matcher<const Finder&> findsNWidgets(int n);

}  // namespace toolkit
