// The driver's commands over its socket, against a small screen in a headless engine that runs
// on the real clock: the same finders and gestures as WidgetTester, played in real time.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_commands.h"
#include "driver_test_support.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/driver/driver_client.h"
#include "toolkit/driver/test_driver.h"
#include "toolkit/input/text_field.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/shell.h"
#include "toolkit/testing/column_app.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {
namespace {

using driver_testing::realTimeEngine;
using driver_testing::whileServing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Json = nlohmann::json;

// The driver in SetUp and every client in drive() use this same token. A request must carry it to
// be answered.
const std::string kToken = "0123456789abcdef-token";

// Taps and long presses count into the label; the button says how often it was tapped.
class Counter final : public StatefulWidget {
 public:
  Counter() : StatefulWidget(nullptr) {}
  std::unique_ptr<StateBase> createState() const override;
};
// Both counts survive rebuilds. The driver tests read them only through the "count" label, and the
// waits below match that label's exact text.
class CounterState final : public State<Counter> {
 public:
  int taps = 0;
  int longPresses = 0;
  // Each setState rebuilds the label, so after one tap and one long press it reads "taps 1, holds
  // 1".
  WidgetPtr build(BuildContext&) override {
    return make<Column>(
        {.children = {
             make<TextButton>({
                 .key = valueKey("plus"),
                 .onPressed = [this] { setState([&] { ++taps; }); },
                 .child = make<Text>({.data = "Add"}),
             }),
             make<GestureDetector>({
                 .key = valueKey("hold"),
                 .onLongPress = [this] { setState([&] { ++longPresses; }); },
                 .child = make<SizedBox>(
                     {.width = 80, .height = 30, .child = make<Text>({.data = "Hold"})}),
             }),
             make<Text>({.key = valueKey("count"),
                         .data = "taps " + std::to_string(taps) + ", holds " +
                                 std::to_string(longPresses)}),
         }});
  }
};
std::unique_ptr<StateBase> Counter::createState() const {
  return std::make_unique<CounterState>();
}

class DriverCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen holds the counter, a 300-wide field bound to text, and a 60-high list of 50 rows,
    // each 30 high. Only about two rows are visible, and the list can scroll 50 × 30 − 60 = 1440.
    engine.setRootWidget(ColumnApp{}.app({
        make<Counter>(),
        make<SizedBox>({.width = 300,
                        .child = make<TextField>({.key = valueKey("field"), .controller = text})}),
        make<SizedBox>({
            .width = 300,
            .height = 60,
            .child = make<ListView>({
                .key = valueKey("list"),
                .controller = scroll,
                .itemCount = 50,
                .itemBuilder = [](BuildContext&, int i) -> WidgetPtr {
                  return make<SizedBox>(
                      {.height = 30, .child = make<Text>({.data = "row " + std::to_string(i)})});
                },
            }),
        }),
    }));
    // The first frame is built before the driver starts, so the first request already finds a
    // laid-out tree.
    engine.drawFrame();
    // Port 0 lets the system pick a free port here. Clients read the chosen port back through
    // driver->port().
    driver = startTestDriver(engine.binding(), {.port = 0, .token = kToken});
    // An ASSERT in SetUp ends the test before any drive() can use a null driver.
    ASSERT_NE(driver, nullptr);
  }

  // Runs `steps` with a client connected to the driver.
  void drive(const std::function<void(DriverClient&)>& steps) {
    // The client runs on its own thread while this thread turns the engine's loop and draws the
    // frames it asks for. Anything thrown inside steps is rethrown here.
    whileServing(engine, [&] {
      // Connects to the port chosen in SetUp with the shared token, and gives up after five
      // seconds.
      DriverClient client = DriverClient::connect(driver->port(), kToken, std::chrono::seconds(5));
      steps(client);
    });
  }

  engine::HeadlessEngine engine{realTimeEngine()};
  // The field starts as "old", so a field that ends up holding exactly the entered text shows the
  // driver replaced the text rather than appending to it.
  std::shared_ptr<TextEditingController> text = std::make_shared<TextEditingController>("old");
  std::shared_ptr<ScrollController> scroll = std::make_shared<ScrollController>();
  std::unique_ptr<TestDriver> driver;
};

TEST_F(DriverCommandsTest, FindsByKeyTextTypeAndBelow) {
  drive([&](DriverClient& app) {
    EXPECT_EQ(app.count(by::key("plus")), 1);
    EXPECT_EQ(app.count(by::text("Add")), 1);
    EXPECT_EQ(app.count(by::textContaining("taps ")), 1);
    EXPECT_EQ(app.count(by::type("TextField")), 1);
    // The "Add" text matches below the "plus" button but not below "hold", whose only text is
    // "Hold".
    EXPECT_EQ(app.count(by::below(by::text("Add"), by::key("plus"))), 1);
    EXPECT_EQ(app.count(by::below(by::text("Add"), by::key("hold"))), 0);
    // Several visible rows contain "row ". at(..., -1) keeps only the last match, so the count is
    // 1.
    EXPECT_EQ(app.count(by::at(by::textContaining("row "), -1)), 1);
    EXPECT_EQ(app.count(by::text("nothing like this")), 0);
    // A raw "find" request returns the reply object itself. The test checks that it carries a rect
    // whose third value is positive.
    const Json found = app.call({{"command", "find"}, {"finder", by::key("plus")}});
    ASSERT_TRUE(found.contains("rect"));
    EXPECT_GT(found["rect"][2].get<double>(), 0);
  });
}

TEST_F(DriverCommandsTest, TapAndLongPressActAndAWaitSeesTheResult) {
  drive([&](DriverClient& app) {
    // Each wait polls for up to 5000 ms for the label the action should produce, so the check does
    // not race the rebuild.
    app.tap(by::key("plus"));
    app.waitFor(by::text("taps 1, holds 0"), 5000);
    app.longPress(by::key("hold"));
    app.waitFor(by::text("taps 1, holds 1"), 5000);
    EXPECT_EQ(app.readText(by::key("count")), "taps 1, holds 1");
  });
}

TEST_F(DriverCommandsTest, EnterTextReplacesTheFieldsText) {
  // The non-ASCII characters check that multi-byte UTF-8 text reaches the controller whole. The
  // comparison runs after drive returns, once the client thread has finished.
  drive([&](DriverClient& app) { app.enterText(by::key("field"), "สวัสดี new"); });
  EXPECT_EQ(text->text(), "สวัสดี new");
}

TEST_F(DriverCommandsTest, KeysGoToTheFocusedField) {
  drive([&](DriverClient& app) {
    // enterText leaves the field focused, so the following key lands there. 0x08 removes the last
    // character of "abc".
    app.enterText(by::key("field"), "abc");
    app.key(0x08);  // backspace
  });
  EXPECT_EQ(text->text(), "ab");
}

TEST_F(DriverCommandsTest, TheWheelScrollsTheListUnderIt) {
  // The scroll is 90, well inside the list's 1440 of range, so the offset should be exactly 90
  // with no clamping.
  drive([&](DriverClient& app) { app.wheel(by::key("list"), 90); });
  EXPECT_DOUBLE_EQ(scroll->offset(), 90);
}

TEST_F(DriverCommandsTest, AWaitEndsWhenTheMatchGoesOrAtItsDeadline) {
  drive([&](DriverClient& app) {
    // Already true: answers at once.
    app.waitFor(by::text("Add"), 1000);
    // The false form waits for absence. Nothing named "gone" exists, so this wait also returns at
    // once.
    app.waitFor(by::text("gone"), 1000, false);
    const auto before = std::chrono::steady_clock::now();
    try {
      // Nothing ever shows this text, so the wait must throw DriverError at its 300 ms deadline,
      // naming both the timeout and the finder.
      app.waitFor(by::text("never shown"), 300);
      ADD_FAILURE() << "the wait should have timed out";
    } catch (const DriverError& e) {
      EXPECT_THAT(e.what(), HasSubstr("timed out"));
      EXPECT_THAT(e.what(), HasSubstr("never shown"));
    }
    // The elapsed time shows the wait ran to its deadline instead of failing early.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(300));
  });
}

TEST_F(DriverCommandsTest, ActingOnWhatIsNotThereIsAnErrorAndNothingHappens) {
  struct Case {
    Json request;
    const char* says;
  };
  // Each case pairs a request that must fail with a fragment of its error: a finder matching
  // nothing, one matching several visible rows, a finder with no known field, an unknown command,
  // and a request with no command.
  const std::vector<Case> cases = {
      {{{"command", "tap"}, {"finder", by::text("no such")}}, "found 0"},
      {{{"command", "tap"}, {"finder", by::textContaining("row ")}}, "found"},
      {{{"command", "tap"}, {"finder", {{"colour", "red"}}}}, "a finder needs"},
      {{{"command", "fly"}}, "unknown command"},
      {{{"finder", by::key("plus")}}, "missing \"command\""},
  };
  drive([&](DriverClient& app) {
    for (const Case& c : cases) {
      const Json reply = app.request(c.request);
      // "ok" defaults to true here, so a reply that lacks it counts as a success and fails the
      // check.
      EXPECT_FALSE(reply.value("ok", true)) << c.request.dump();
      EXPECT_THAT(reply.value("error", ""), HasSubstr(c.says)) << c.request.dump();
    }
    // None of the failed taps reached the button, so the label still shows zero.
    EXPECT_EQ(app.readText(by::key("count")), "taps 0, holds 0");
  });
}

TEST_F(DriverCommandsTest, AScreenshotIsTheWindowAsPng) {
  // The screenshot goes under the test output directory. Any earlier file is removed first, so a
  // stale screenshot cannot pass.
  const std::filesystem::path out = std::filesystem::path(ORVELLA_TESTING_OUT_DIR) / "driver";
  std::filesystem::create_directories(out);
  const std::string path = (out / "screenshot.png").string();
  std::filesystem::remove(path);
  drive([&](DriverClient& app) { app.screenshot(path); });
  const Bitmap shot = Bitmap::readPng(path);
  // 400 × 300 is the surface size that realTimeEngine gives the engine.
  EXPECT_EQ(shot.width(), 400);
  EXPECT_EQ(shot.height(), 300);
}

TEST_F(DriverCommandsTest, TextsListsWhatTheScreenShows) {
  drive([&](DriverClient& app) {
    // texts() returns the strings currently on screen, including the first visible list row.
    EXPECT_THAT(app.texts(), Contains("Add"));
    EXPECT_THAT(app.texts(), Contains("row 0"));
  });
}

// The runner alone on a fake clock, so that the order in which the loop sees a change and a
// request is the test's: the socket only decides how soon a request reaches the loop.
class CommandRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.setRootWidget(ColumnApp{}.app({make<Text>({.data = "Add"})}));
    // The app's strings load after this frame: it shows nothing yet.
    engine.drawFrame();
  }

  // Hands `request` to the loop as the driver's socket thread does.
  void handOver(Json request) {
    // This may be called from any thread. The runner then runs on the loop, and its reply callback
    // stores the answer for the test to check.
    engine.loop().postFromAnyThread([this, request] {
      runner.run(request, [this](Json reply) { answer = std::move(reply); });
    });
  }

  engine::HeadlessEngine engine;
  // The runner shares the engine's binding, so its requests see the engine's widget tree.
  driver_detail::CommandRunner runner{engine.binding()};
  std::optional<Json> answer;
};

TEST_F(CommandRunnerTest, ARequestHandedOverWithAChangeSeesTheFrameThatShowsIt) {
  // The request is queued before the loop turns: the same turn finishes loading the strings
  // (a change that the next frame builds) and then runs the request.
  handOver({{"command", "texts"}});
  // Turns the loop at most ten times, drawing any frame it asks for, until the runner answers. The
  // bound keeps a runner that never replies from hanging the test.
  for (int turn = 0; turn < 10 && !answer; ++turn) {
    engine.loop().runUntilIdle();
    if (engine.frameRequested()) engine.drawFrame();
  }
  ASSERT_TRUE(answer.has_value());
  // The answer contains "Add", so it came from a frame that built the loaded strings, not from the
  // empty first frame.
  EXPECT_THAT(answer->at("texts"), Contains("Add")) << answer->dump();
}

TEST_F(CommandRunnerTest, AWindowThatDrawsNoFramesStillAnswers) {
  handOver({{"command", "texts"}});
  // Runs the handed-over task. No frame is drawn after it.
  engine.loop().runUntilIdle();
  // No frame is drawn (a minimised window): the request runs against the tree as it is.
  engine.loop().advance(std::chrono::seconds(2));
  // Two seconds of fake time pass with no frame, and the runner must still have answered
  // successfully.
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->value("ok", false)) << answer->dump();
}

}  // namespace
}  // namespace toolkit
