// WidgetTester against real widgets: pumping, settling, finders, gestures, errors, PNG output.
#include "toolkit/testing/widget_tester.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "toolkit/async/future.h"
#include "toolkit/async/timer.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/painting/errors.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/builder.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/media_query.h"
#include "toolkit/widgets/widgets/pointer.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace {

using namespace toolkit;
using ::testing::HasSubstr;

// The failures `fn` reports, kept from the running test.
std::vector<std::string> failuresOf(const std::function<void()>& fn) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // Failures raised while `fn` runs go into `results` instead of failing the running test. This
    // includes failures from destructors of objects that `fn` creates.
    fn();
  }
  // Only the message text of each intercepted failure is returned, in the order it was reported.
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i)
    messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

// A Text with an optional key. A null key means the widget has no key.
WidgetPtr text(std::string s, KeyPtr key = nullptr) {
  return make<Text>({.key = std::move(key), .data = std::move(s)});
}

// A button-like box: tap and long-press counters shown as text.
class PressCounter final : public StatefulWidget {
 public:
  std::unique_ptr<StateBase> createState() const override;
};

// Taps and long presses go through setState so the label rebuilds and can be found by text. The
// drag fields are assigned directly because tests read them from the state, not from the screen.
class PressCounterState final : public State<PressCounter> {
 public:
  int taps = 0;
  int longPresses = 0;
  Offset dragged;
  Offset releaseVelocity;

  WidgetPtr build(BuildContext&) override {
    GestureDetector::Props g;
    g.onTap = [this] { setState([this] { ++taps; }); };
    g.onLongPress = [this] { setState([this] { ++longPresses; }); };
    g.onPanUpdate = [this](const DragUpdateDetails& d) { dragged = dragged + d.delta; };
    g.onPanEnd = [this](const DragEndDetails& d) { releaseVelocity = d.velocity; };
    // The padding makes the press target larger than the label itself.
    g.child = make<Container>({
        .padding = EdgeInsets::all(20),
        .color = Color(0xFF2196F3),
        .child = text("taps " + std::to_string(taps) + ", long " + std::to_string(longPresses)),
    });
    return make<Center>({.child = make<GestureDetector>(std::move(g))});
  }
};

std::unique_ptr<StateBase> PressCounter::createState() const {
  return std::make_unique<PressCounterState>();
}

// The tap changes state, and pump rebuilds. Afterwards the old label is gone and only the new one
// shows.
TEST(toolkit_testing_WidgetTesterGestures, TapFoundByTextChangesState) {
  WidgetTester tester;
  tester.pumpWidget(make<PressCounter>());
  tester.tap(find::text("taps 0, long 0"));
  tester.pump();
  EXPECT_THAT(find::text("taps 1, long 0"), findsOneWidget());
  EXPECT_THAT(find::text("taps 0, long 0"), findsNothing());
}

// Pumping a root of the same type keeps the existing State, so the tap counted before the second
// pumpWidget still shows as 1.
TEST(toolkit_testing_WidgetTesterGestures, PumpingANewRootKeepsMatchingState) {
  WidgetTester tester;
  tester.pumpWidget(make<PressCounter>());
  tester.tap(find::byType<PressCounter>());
  tester.pumpWidget(make<PressCounter>());
  EXPECT_THAT(find::text("taps 1, long 0"), findsOneWidget());
  // Another root type replaces the tree: the counter starts over.
  tester.pumpWidget(make<Center>({.child = make<PressCounter>()}));
  EXPECT_THAT(find::text("taps 0, long 0"), findsOneWidget());
}

// A long press at the default duration counts as a long press, not a tap. Held for only 200 ms,
// the same gesture counts as a tap.
TEST(toolkit_testing_WidgetTesterGestures, LongPressIsNotATap) {
  WidgetTester tester;
  tester.pumpWidget(make<PressCounter>());
  tester.longPress(find::byType<PressCounter>());
  tester.pump();
  EXPECT_THAT(find::text("taps 0, long 1"), findsOneWidget());

  // Held shorter than the long-press delay, it is a tap.
  tester.longPress(find::byType<PressCounter>(), 200ms);
  tester.pump();
  EXPECT_THAT(find::text("taps 1, long 1"), findsOneWidget());
}

// The drag moves 90 right and 30 up. The thresholds sit below the full distance because the touch
// slop is not reported, and a drag never counts as a tap.
TEST(toolkit_testing_WidgetTesterGestures, DragArrivesAsPanUpdates) {
  WidgetTester tester;
  tester.pumpWidget(make<PressCounter>());
  tester.drag(find::byType<PressCounter>(), {90, -30});
  auto& state = find::byType<PressCounter>().state<PressCounterState>();
  // The recognizer keeps the motion up to the touch slop; the rest arrives as updates.
  EXPECT_GT(state.dragged.dx, 60);
  EXPECT_LT(state.dragged.dy, -10);
  EXPECT_EQ(state.taps, 0);
}

// A 300-pixel downward fling asked at 1500 must be released within 150 of that speed, with almost
// no sideways speed.
TEST(toolkit_testing_WidgetTesterGestures, FlingReleasesAtTheAskedSpeed) {
  WidgetTester tester;
  tester.pumpWidget(make<PressCounter>());
  tester.fling(find::byType<PressCounter>(), {0, 300}, 1500);
  auto& state = find::byType<PressCounter>().state<PressCounterState>();
  EXPECT_NEAR(state.releaseVelocity.dy, 1500, 150);
  EXPECT_NEAR(state.releaseVelocity.dx, 0, 1);
}

// A translucent box positioned over the whole stack covers the counter. The tap reports one
// failure naming the reason and the finder's own description.
TEST(toolkit_testing_WidgetTesterGestures, TapOnACoveredWidgetFails) {
  WidgetTester tester;
  tester.pumpWidget(
      make<Stack>({.children = {
                       make<PressCounter>(),
                       make<Positioned>({.left = 0,
                                         .top = 0,
                                         .right = 0,
                                         .bottom = 0,
                                         .child = make<ColoredBox>({.color = Color(0x80000000)})}),
                   }}));
  auto failures = failuresOf([&] { tester.tap(find::textContaining("taps")); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("would not reach it"));
  EXPECT_THAT(failures[0], HasSubstr("text containing \"taps\""));
}

// The label sits at x = 900, past the 800-wide default surface, so the tap is reported as outside.
TEST(toolkit_testing_WidgetTesterGestures, TapOutsideTheWindowFails) {
  WidgetTester tester;
  tester.pumpWidget(make<Stack>(
      {.children = {make<Positioned>({.left = 900, .top = 10, .child = text("far right")})}}));
  auto failures = failuresOf([&] { tester.tap(find::text("far right")); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("outside"));
}

// Shows "loading", then after `delay` "done"; with `periodic`, also requests a rebuild every
// 50 ms forever (an animation that never ends).
class Loader final : public StatefulWidget {
 public:
  // With no props given, "done" appears after 2 s and there is no endless ticker.
  struct Props {
    Duration delay = 2s;
    bool periodic = false;
  };
  explicit Loader(Props p) : props(p) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

class LoaderState final : public State<Loader> {
 public:
  void initState() override {
    // Both timers start in initState and are kept as members of the state.
    done_ = Timer::oneShot(widget().props.delay, [this] { setState([this] { loaded_ = true; }); });
    if (widget().props.periodic) {
      // A periodic rebuild request with no end, so frames never stop being scheduled.
      ticker_ = Timer::periodic(50ms, [this] { setState(); });
    }
  }
  WidgetPtr build(BuildContext&) override { return text(loaded_ ? "done" : "loading"); }

 private:
  bool loaded_ = false;
  Timer done_;
  Timer ticker_;
};

std::unique_ptr<StateBase> Loader::createState() const {
  return std::make_unique<LoaderState>();
}

// Settling advances the fake clock at least the 2 s delay and returns how many frames it pumped.
TEST(toolkit_testing_WidgetTesterSettle, SettlesAfterTimerFires) {
  WidgetTester tester;
  tester.pumpWidget(make<Loader>(Loader::Props{.delay = 2s}));
  EXPECT_THAT(find::text("loading"), findsOneWidget());
  const TimePoint start = tester.now();
  const int frames = tester.pumpAndSettle();
  EXPECT_THAT(find::text("done"), findsOneWidget());
  EXPECT_GE(tester.now() - start, 2s);
  EXPECT_GE(frames, 20);  // 100 ms apart, the timer fires after 20 of them
}

// A timer 5 minutes away does not keep pumpAndSettle going. It returns after one frame with
// "loading" still shown.
TEST(toolkit_testing_WidgetTesterSettle, FarTimerDoesNotHoldSettling) {
  WidgetTester tester;
  tester.pumpWidget(make<Loader>(Loader::Props{.delay = std::chrono::minutes(5)}));
  EXPECT_EQ(tester.pumpAndSettle(), 1);
  EXPECT_THAT(find::text("loading"), findsOneWidget());
}

// The 50 ms ticker keeps asking for frames. With a 3 s timeout, settling fails once, and the
// failure names both the cause and the timer.
TEST(toolkit_testing_WidgetTesterSettle, EndlessRebuildsFailWithReason) {
  WidgetTester tester;
  tester.pumpWidget(make<Loader>(Loader::Props{.delay = 1s, .periodic = true}));
  SettleOptions options;
  options.timeout = 3s;
  auto failures = failuresOf([&] { tester.pumpAndSettle(options); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("did not settle"));
  EXPECT_THAT(failures[0], HasSubstr("timer"));
}

// The handler replies from another thread after 30 ms, through the loop's cross-thread post.
// pumpAndSettle must wait for that pending message before it returns. The worker is joined
// afterwards because the handler only starts it.
TEST(toolkit_testing_WidgetTesterSettle, WaitsForAPluginAnsweringFromAWorker) {
  WidgetTester tester;
  tester.pumpWidget(text("idle"));
  auto& messengers = tester.engine().messengers();
  std::thread worker;
  messengers.pluginSide().setMessageHandler(
      "slow", [&](const engine::ByteBuffer&, engine::BinaryReply reply) {
        EventLoop* loop = &tester.loop();
        worker = std::thread([loop, reply] {
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          loop->postFromAnyThread([reply] { reply({42}); });
        });
      });
  engine::ByteBuffer answer;
  messengers.appSide().send("slow", {}, [&](const engine::ByteBuffer& r) { answer = r; });
  tester.pumpAndSettle();
  if (worker.joinable()) worker.join();
  EXPECT_EQ(answer, engine::ByteBuffer{42});
  EXPECT_EQ(messengers.pendingCount(), 0);
}

// Keys match by value and type, so valueKey(7) and valueKey("7") differ. at(-1) counts from the
// end, and at(3) is past the three Texts, so it finds nothing.
TEST(toolkit_testing_WidgetTesterFinders, ByKeyTypeAndRelations) {
  WidgetTester tester;
  tester.pumpWidget(make<Column>({.children = {
                                      text("first", valueKey("a")),
                                      make<Padding>({.key = valueKey("box"),
                                                     .padding = EdgeInsets::all(4),
                                                     .child = text("inner", valueKey(7))}),
                                      text("last"),
                                  }}));
  EXPECT_THAT(find::byKey(valueKey("a")), findsOneWidget());
  EXPECT_THAT(find::byKey(valueKey(7)), findsOneWidget());
  EXPECT_THAT(find::byKey(valueKey("7")), findsNothing());  // a string key is not an int key
  EXPECT_THAT(find::byType<Text>(), findsNWidgets(3));
  EXPECT_THAT(find::byType<Padding>(), findsOneWidget());

  EXPECT_EQ(find::byType<Text>().at(-1).widget<Text>().props.data, "last");
  EXPECT_EQ(find::byType<Text>().first().widget<Text>().props.data, "first");
  EXPECT_THAT(find::byType<Text>().at(3), findsNothing());

  // descendant and ancestor narrow one finder by its place relative to another. "first" has no
  // Padding above it.
  const Finder inBox =
      find::descendant({.of = find::byKey(valueKey("box")), .matching = find::byType<Text>()});
  EXPECT_EQ(inBox.widget<Text>().props.data, "inner");
  EXPECT_THAT(find::ancestor({.of = find::text("inner"), .matching = find::byType<Padding>()}),
              findsOneWidget());
  EXPECT_THAT(find::ancestor({.of = find::text("first"), .matching = find::byType<Padding>()}),
              findsNothing());

  // single() throws when there are three matches. widget<Padding>() throws when the match is a
  // Text.
  EXPECT_THROW(find::byType<Text>().single(), std::logic_error);
  EXPECT_THROW(find::text("first").widget<Padding>(), std::logic_error);
  const Rect r = find::text("inner").rect();
  EXPECT_GT(r.width(), 0);
  // In the Column, "inner" lies below "first".
  EXPECT_GT(r.top, find::text("first").rect().top);
}

TEST(toolkit_testing_WidgetTesterFinders, TextIsFoundOncePerWidget) {
  WidgetTester tester;
  // A Text builds a RichText of the same text; both must not count.
  tester.pumpWidget(make<Column>({.children = {text("same"), text("same")}}));
  EXPECT_THAT(find::text("same"), findsNWidgets(2));
  EXPECT_THAT(find::textContaining("am"), findsNWidgets(2));
}

// A finder used with no tester alive throws instead of returning a count.
TEST(toolkit_testing_WidgetTesterFinders, FinderWithoutTesterThrows) {
  EXPECT_THROW(find::text("x").count(), std::logic_error);
}

class Throwing final : public StatelessWidget {
 public:
  // Every build throws, so pumping this widget always records a framework error.
  WidgetPtr build(BuildContext&) const override { throw std::runtime_error("build exploded"); }
};

// The build error is recorded first, then the uncaught error of the future that has no listener.
// takeErrors empties the list, so a second call returns nothing.
TEST(toolkit_testing_WidgetTesterErrors, FrameworkAndAsyncErrorsAreCollected) {
  WidgetTester tester;
  tester.pumpWidget(make<Throwing>());
  (void)Future<int>::error(std::runtime_error("nobody listens"));
  tester.pump();
  auto errors = tester.takeErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0].description, HasSubstr("build exploded"));
  EXPECT_THAT(errors[1].description, HasSubstr("uncaught"));
  EXPECT_THAT(errors[1].description, HasSubstr("nobody listens"));
  EXPECT_TRUE(tester.takeErrors().empty());
}

// The tester is destroyed inside the lambda while an error is still untaken. That causes exactly
// one failure, which quotes the error.
TEST(toolkit_testing_WidgetTesterErrors, UntakenErrorsFailTheTest) {
  auto failures = failuresOf([] {
    WidgetTester tester;
    tester.pumpWidget(make<Throwing>());
  });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("not taken"));
  EXPECT_THAT(failures[0], HasSubstr("build exploded"));
}

// Shows what the window tells the tree: brightness and size.
WidgetPtr windowFacts() {
  // Builds a label such as "dark 320x200@150": brightness, the logical size, then the pixel ratio
  // x 100 cut to an integer (1.5 gives 150).
  return make<Builder>({.builder = [](BuildContext& context) {
    const MediaQueryData& m = MediaQuery::of(context);
    return text(std::string(m.platformBrightness == Brightness::dark ? "dark" : "light") + " " +
                std::to_string(int(m.size.width)) + "x" + std::to_string(int(m.size.height)) + "@" +
                std::to_string(int(m.devicePixelRatio * 100)));
  }});
}

TEST(toolkit_testing_WidgetTesterPlatform, BrightnessAndSurfaceReachTheTree) {
  WidgetTester tester;
  tester.pumpWidget(windowFacts());
  // The defaults are light, 800x600 and a ratio of 1.
  EXPECT_THAT(find::text("light 800x600@100"), findsOneWidget());

  tester.setBrightness(Brightness::dark);
  tester.pump();
  EXPECT_THAT(find::text("dark 800x600@100"), findsOneWidget());

  // A logical size of 320x200 at ratio 1.5 gives a physical frame of 480x300.
  tester.setSurfaceSize({320, 200}, 1.5);
  tester.pump();
  EXPECT_THAT(find::text("dark 320x200@150"), findsOneWidget());

  tester.setLocales({{"th", "TH"}, {"en", ""}});
  EXPECT_EQ(tester.engine().binding().locales().front().toString(), "th_TH");
  EXPECT_EQ(tester.frame().width(), 480);
  EXPECT_EQ(tester.frame().height(), 300);
}

// Before any hook takes text, enterText fails once, and the failure says why.
TEST(toolkit_testing_WidgetTesterPlatform, KeysAndTextGoToTheFocusHooks) {
  WidgetTester tester;
  tester.pumpWidget(make<PressCounter>());
  auto& hooks = tester.engine().binding().focusHooks();

  // Nothing takes text yet: entering text is a test failure, not a silent no-op.
  auto failures = failuresOf([&] { tester.enterText(find::byType<PressCounter>(), "lost"); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("nothing took the text"));

  std::string typed;
  std::vector<int> keys;
  hooks.onTextInput = [&](const std::string& t) { typed += t; };
  hooks.onKey = [&](const KeyEvent& e) {
    // Key-down is recorded as the code and key-up as its negative, so each key press appears as a
    // +/- pair.
    keys.push_back(e.kind == KeyEventKind::down ? e.keyCode : -e.keyCode);
    // Only 0x0D is reported as handled, so sendKey gives true for it and false for 0x41.
    return e.keyCode == 0x0D;
  };
  tester.enterText(find::byType<PressCounter>(), "สวัสดี");
  EXPECT_EQ(typed, "สวัสดี");
  // Select-all (Ctrl+A) goes before the text, so that it replaces what a field held.
  EXPECT_THAT(keys, ::testing::ElementsAre(0x41, -0x41));
  keys.clear();
  EXPECT_TRUE(tester.sendKey(0x0D));
  EXPECT_FALSE(tester.sendKey(0x41));
  EXPECT_THAT(keys, ::testing::ElementsAre(0x0D, -0x0D, 0x41, -0x41));
}

// Hovering at (400, 300), the centre of the default 800x600 window, lands inside the centred
// 100x100 box. At (10, 10) the pointer is outside it.
TEST(toolkit_testing_WidgetTesterPlatform, CursorChangesAreRecorded) {
  WidgetTester tester;
  tester.pumpWidget(make<Center>({.child = make<MouseRegion>({
                                      .cursor = MouseCursor::click,
                                      .child = make<SizedBox>({.width = 100, .height = 100}),
                                  })}));
  PointerEvent hover;
  hover.kind = PointerEventKind::hover;
  hover.deviceKind = PointerDeviceKind::mouse;
  hover.position = {400, 300};
  tester.sendPointer(hover);
  EXPECT_EQ(tester.engine().cursor(), MouseCursor::click);
  hover.position = {10, 10};
  tester.sendPointer(hover);
  EXPECT_EQ(tester.engine().cursor(), MouseCursor::basic);
  // The history holds one entry per change, in order.
  EXPECT_THAT(tester.engine().cursorHistory(),
              ::testing::ElementsAre(MouseCursor::click, MouseCursor::basic));
}

// A 40x30 surface at ratio 1.5 gives a 60x45 image. The left half is red and the right half is
// blue, checked at x = 5 and x = 55.
TEST(toolkit_testing_WidgetTesterOutput, PngIsWrittenAndDecodable) {
  WidgetTesterOptions options;
  options.surfaceSize = {40, 30};
  options.devicePixelRatio = 1.5;
  WidgetTester tester(options);
  tester.pumpWidget(
      make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                 .children = {
                     make<Expanded>({.child = make<ColoredBox>({.color = Color(0xFFFF0000)})}),
                     make<Expanded>({.child = make<ColoredBox>({.color = Color(0xFF0000FF)})}),
                 }}));
  const std::string dir = ORVELLA_TESTING_OUT_DIR;
  // The folder is created first. The last check shows writePng fails on a missing folder.
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/tester_frame.png";
  tester.writePng(path);
  const Bitmap back = Bitmap::readPng(path);
  EXPECT_EQ(back.width(), 60);
  EXPECT_EQ(back.height(), 45);
  EXPECT_TRUE(colorsNear(back.colorAt(5, 20), Color(0xFFFF0000), 2));
  EXPECT_TRUE(colorsNear(back.colorAt(55, 20), Color(0xFF0000FF), 2));
  // The image read back from disk matches the tester's frame pixel for pixel.
  EXPECT_EQ(compareBitmaps(back, tester.frame()).differingPixels, 0);

  // Writing into a folder that does not exist throws PaintingError rather than creating the
  // folder.
  EXPECT_THROW(tester.writePng(dir + "/no/such/folder/x.png"), PaintingError);
}

}  // namespace
