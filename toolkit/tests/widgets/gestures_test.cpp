// Hit testing and gestures: the topmost box gets the tap, arenas pick one winner, long press
// runs on the loop's clock, drags, hover regions and pointer blocking.
#include <gtest/gtest.h>

#include "harness.h"

namespace toolkit {
namespace {

using testing_support::box;
using testing_support::ErrorCollector;
using testing_support::Harness;

using Log = std::vector<std::string>;

// log is captured by reference and must outlive the tree. name is copied into the callback.
WidgetPtr tappable(Log& log, std::string name, WidgetPtr child,
                   std::optional<HitTestBehavior> behavior = std::nullopt) {
  return make<GestureDetector>({.onTap = [&log, name] { log.push_back(name); },
                                .behavior = behavior,
                                .child = std::move(child)});
}

// A filled Container, so its whole area counts for hit testing.
WidgetPtr coloured(double w, double h) {
  return make<Container>({.color = colors::blue, .width = w, .height = h});
}

TEST(toolkit_widgets_gestures, TapLandsOnTheTopmostHitWidget) {
  Harness h;
  Log log;
  h.pump(make<Stack>(
      {.children = {
           tappable(log, "bottom", coloured(200, 200)),
           make<Positioned>(
               {.left = 50, .top = 50, .child = tappable(log, "top", coloured(50, 50))})}}));
  // (60, 60) lies in both the 200x200 box and the top box spanning 50 to 100, and only "top"
  // fires. (10, 10) hits the bottom box only, and (300, 250) misses both.
  h.tap({60, 60});    // inside both
  h.tap({10, 10});    // only the bottom one
  h.tap({300, 250});  // neither
  EXPECT_EQ(log, (Log{"top", "bottom"}));
}

TEST(toolkit_widgets_gestures, NestedDetectorsInnermostWins) {
  Harness h;
  Log log;
  std::vector<std::string> cancels;
  h.pump(make<Center>(
      {.child = make<GestureDetector>(
           {.onTapDown = [&](const TapDetails&) { log.push_back("outer down"); },
            .onTap = [&] { log.push_back("outer"); },
            // Opaque: its padding counts as its own area.
            .behavior = HitTestBehavior::opaque,
            .child = make<Padding>({.padding = EdgeInsets::all(20),
                                    .child = tappable(log, "inner", coloured(40, 40))})})}));
  // In the 400x300 window, the 40x40 box plus 20 of padding on each side makes an 80x80 area. It
  // spans 160 to 240 across and 110 to 190 down, with the inner box from 180 to 220 and 130 to
  // 170.
  h.tap({200, 150});  // the inner box's centre
  // The outer detector's onTapDown does not run either: the inner recognizer takes the tap alone.
  EXPECT_EQ(log, (Log{"inner"}));
  log.clear();
  h.tap({165, 115});  // in the outer padding only
  // The point (165, 115) is inside the outer area but outside the inner box, so the outer detector
  // gets both callbacks.
  EXPECT_EQ(log, (Log{"outer down", "outer"}));
}

TEST(toolkit_widgets_gestures, HitTestBehaviorDecidesWhatIsBehind) {
  struct Case {
    HitTestBehavior behavior;
    Log expected;  // downs seen when pressing where only the empty top listener is
  };
  const Case cases[] = {
      {HitTestBehavior::deferToChild, {"back"}},
      {HitTestBehavior::opaque, {"front"}},
      {HitTestBehavior::translucent, {"front", "back"}},
  };
  for (const Case& c : cases) {
    Harness h;
    Log downs;
    auto listener = [&](const char* name, HitTestBehavior b, WidgetPtr child) {
      return make<Listener>(
          {.onPointerDown = [&downs, name](const PointerEvent&) { downs.push_back(name); },
           .behavior = b,
           .child = std::move(child)});
    };
    // StackFit.expand fills the window. The back listener has no child but is opaque, so it is hit
    // everywhere. The front listener wraps an empty SizedBox that contributes no hit of its own.
    h.pump(make<Stack>({.fit = StackFit::expand,
                        .children = {listener("back", HitTestBehavior::opaque, nullptr),
                                     listener("front", c.behavior, make<SizedBox>({}))}}));
    h.pointer(PointerEventKind::down, {100, 100});
    h.pointer(PointerEventKind::up, {100, 100});
    SCOPED_TRACE(int(c.behavior));
    // deferToChild lets the press pass to the back listener. Opaque stops it at the front, and
    // translucent reports both.
    EXPECT_EQ(downs, c.expected);
  }
}

TEST(toolkit_widgets_gestures, LongPressFiresAfterTimeoutAndPreemptsTap) {
  Harness h;
  Log log;
  h.pump(make<GestureDetector>(
      {.onTap = [&] { log.push_back("tap"); },
       .onLongPress = [&] { log.push_back("long"); },
       .onLongPressEnd = [&](const TapDetails&) { log.push_back("long end"); },
       .child = coloured(100, 100)}));
  h.pointer(PointerEventKind::down, {50, 50});
  // After 499 ms of the harness clock, the long press has not fired yet.
  h.advance(std::chrono::milliseconds(499));
  EXPECT_TRUE(log.empty());
  // Reaching 500 ms fires it while the pointer is still down.
  h.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(log, (Log{"long"}));
  h.pointer(PointerEventKind::up, {50, 50});
  EXPECT_EQ(log, (Log{"long", "long end"}));

  // A quick press is a tap, and its timer must not fire later.
  log.clear();
  h.pointer(PointerEventKind::down, {50, 50});
  h.advance(std::chrono::milliseconds(100));
  h.pointer(PointerEventKind::up, {50, 50});
  // Advancing a full second after release must not fire the cancelled long-press timer.
  h.advance(std::chrono::seconds(1));
  EXPECT_EQ(log, (Log{"tap"}));
}

TEST(toolkit_widgets_gestures, DoubleTapWinsOverTapAndASingleTapWaitsForIt) {
  Harness h;
  Log log;
  h.pump(make<GestureDetector>({.onTap = [&] { log.push_back("tap"); },
                                .onDoubleTap = [&] { log.push_back("double"); },
                                .child = coloured(100, 100)}));
  h.tap({50, 50});
  h.advance(std::chrono::milliseconds(100));
  // A second tap 100 ms later and a few pixels away completes a double tap, and no single tap is
  // reported.
  h.tap({55, 52});
  EXPECT_EQ(log, (Log{"double"}));
  h.advance(std::chrono::seconds(1));
  EXPECT_EQ(log, (Log{"double"}));

  // A lone tap is reported once the double-tap wait ran out.
  log.clear();
  h.tap({50, 50});
  // The single tap is held back while a second tap could still come.
  EXPECT_TRUE(log.empty());
  h.advance(std::chrono::milliseconds(300));
  // After 300 ms with no second tap, the tap is reported.
  EXPECT_EQ(log, (Log{"tap"}));

  // Two taps too far apart in time are two taps.
  log.clear();
  h.tap({50, 50});
  // 400 ms apart is too long for a double tap, so each press is reported as a tap of its own.
  h.advance(std::chrono::milliseconds(400));
  h.tap({50, 50});
  h.advance(std::chrono::milliseconds(400));
  EXPECT_EQ(log, (Log{"tap", "tap"}));
}

TEST(toolkit_widgets_gestures, LongPressAloneIsCancelledByEarlyRelease) {
  Harness h;
  Log log;
  h.pump(make<GestureDetector>(
      {.onLongPress = [&] { log.push_back("long"); }, .child = coloured(100, 100)}));
  h.pointer(PointerEventKind::down, {50, 50});
  // Released at 200 ms, before the long-press timeout seen above.
  h.advance(std::chrono::milliseconds(200));
  h.pointer(PointerEventKind::up, {50, 50});
  h.advance(std::chrono::seconds(1));
  EXPECT_TRUE(log.empty());
}

TEST(toolkit_widgets_gestures, DragBeyondSlopBecomesAPanAndCancelsTheTap) {
  Harness h;
  Log log;
  Offset total;
  h.pump(make<GestureDetector>(
      {.onTapDown = [&](const TapDetails&) { log.push_back("tap down"); },
       .onTap = [&] { log.push_back("tap"); },
       .onTapCancel = [&] { log.push_back("tap cancel"); },
       .onPanStart = [&](const DragStartDetails&) { log.push_back("start"); },
       .onPanUpdate = [&](const DragUpdateDetails& d) { total = total + d.delta; },
       .onPanEnd = [&](const DragEndDetails&) { log.push_back("end"); },
       .child = coloured(300, 300)}));
  h.pointer(PointerEventKind::down, {10, 10});
  h.pointer(PointerEventKind::move, {15, 10});  // within the slop: nothing yet
  EXPECT_TRUE(log.empty());
  // At x = 40, 30 px from the press, the slop is exceeded and the pan starts. This move itself
  // adds nothing to total.
  h.pointer(PointerEventKind::move, {40, 10});
  h.pointer(PointerEventKind::move, {60, 20});
  h.pointer(PointerEventKind::up, {60, 20});
  EXPECT_EQ(log, (Log{"start", "end"}));
  // Only the last move counts: (60 − 40, 20 − 10) = (20, 10). No tap callbacks appear in the log
  // either.
  EXPECT_EQ(total, (Offset{20, 10}));  // the updates after the start
}

TEST(toolkit_widgets_gestures, IgnoreAndAbsorbPointer) {
  Harness h;
  Log log;
  auto layer = [&](WidgetPtr blocker) {
    return make<Stack>({.fit = StackFit::expand,
                        .children = {tappable(log, "behind", coloured(400, 300)), blocker}});
  };
  // IgnorePointer hides its subtree from hit testing, so the tap reaches the detector behind it.
  h.pump(layer(make<IgnorePointer>({.child = tappable(log, "ignored", coloured(400, 300))})));
  h.tap({20, 20});
  EXPECT_EQ(log, (Log{"behind"}));

  log.clear();
  h.pump(layer(make<AbsorbPointer>({.child = tappable(log, "absorbed", coloured(400, 300))})));
  h.tap({20, 20});
  // AbsorbPointer takes the hit itself, so neither its child nor the box behind gets the tap.
  EXPECT_TRUE(log.empty());
}

TEST(toolkit_widgets_gestures, ThrowingHandlerIsReportedAndDispatchGoesOn) {
  Harness h;
  ErrorCollector errors;
  Log log;
  h.pump(make<Listener>({.onPointerDown = [&](const PointerEvent&) { log.push_back("outer"); },
                         .child = make<Listener>({.onPointerDown =
                                                      [](const PointerEvent&) {
                                                        throw std::runtime_error("handler failed");
                                                      },
                                                  .child = coloured(100, 100)})}));
  // The inner listener throws. The error is reported with the event phase, and the outer listener
  // still receives the down.
  h.pointer(PointerEventKind::down, {10, 10});
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].phase, FrameworkPhase::event);
  EXPECT_EQ(errors.errors[0].message, "handler failed");
  EXPECT_EQ(log, (Log{"outer"}));
}

// Removes its detector when pressed.
struct Toggle final : StatefulWidget {
  struct Props {
    // Both point at test locals, which must outlive the widget.
    bool* shown = nullptr;
    int* taps = nullptr;
  };
  explicit Toggle(Props p) : props(p) {}
  Props props;
  std::unique_ptr<StateBase> createState() const override;
};

struct ToggleState final : State<Toggle> {
  WidgetPtr build(BuildContext&) override {
    if (!*widget().props.shown) return box(1, 1);
    return make<Listener>(
        {.onPointerDown =
             [this](const PointerEvent&) {
               *widget().props.shown = false;
               setState();
             },
         .child = make<GestureDetector>(
             {.onTap = [this] { ++*widget().props.taps; }, .child = coloured(100, 100)})});
  }
};

std::unique_ptr<StateBase> Toggle::createState() const {
  return std::make_unique<ToggleState>();
}

TEST(toolkit_widgets_gestures, TapThatRemovesItsWidgetIsSafe) {
  // The press route outlives the widget: the up must not reach a destroyed box.
  Harness h;
  bool shown = true;
  int taps = 0;
  h.pump(make<Toggle>({.shown = &shown, .taps = &taps}));
  h.pointer(PointerEventKind::down, {10, 10});
  h.pump();  // rebuild drops the detector while the pointer is down
  h.pointer(PointerEventKind::up, {10, 10});
  EXPECT_FALSE(shown);
  // The release arrives after the detector was removed, so no tap is counted.
  EXPECT_EQ(taps, 0);
}

TEST(toolkit_widgets_gestures, MouseRegionEnterExitAndCursor) {
  Harness h;
  Log log;
  h.pump(make<Align>(
      {.alignment = Alignment::topLeft(),
       .child = make<MouseRegion>({.onEnter = [&](const PointerEvent&) { log.push_back("enter"); },
                                   .onExit = [&](const PointerEvent&) { log.push_back("exit"); },
                                   .cursor = MouseCursor::click,
                                   .child = coloured(50, 50)})}));
  // (100, 100) lies outside the 50x50 region at the top left. The next hover enters it, and the
  // third stays inside, so there is a single "enter".
  h.pointer(PointerEventKind::hover, {100, 100});
  h.pointer(PointerEventKind::hover, {10, 10});
  h.pointer(PointerEventKind::hover, {20, 20});
  EXPECT_EQ(log, (Log{"enter"}));
  EXPECT_EQ(h.binding().currentCursor(), MouseCursor::click);
  h.pointer(PointerEventKind::leave, {20, 20});
  EXPECT_EQ(log, (Log{"enter", "exit"}));
  // Recorded cursor changes: click on entering, then basic after the pointer leaves.
  EXPECT_EQ(h.cursors, (std::vector<MouseCursor>{MouseCursor::click, MouseCursor::basic}));
}

}  // namespace
}  // namespace toolkit
