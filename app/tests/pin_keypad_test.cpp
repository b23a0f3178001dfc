// The six-digit keypad: which keys fill which boxes, when the code is handed over, what each
// answer of the check does, and the back action.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "plugins/otp_screen/otp_screen.h"
#include "toolkit/async/error.h"
#include "toolkit/controls/progress.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/testing/column_app.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

using Boxes = std::vector<std::optional<int>>;

// A keypad pushed over a home page; every code it hands over waits for the test's answer.
class KeypadTest : public ::testing::Test {
 protected:
  struct Options {
    bool showBackArrow;
    std::function<void()> onBack;
  };

  void open(Options options = {.showBackArrow = true, .onBack = {}}) {
    ColumnApp columnApp;
    navigator = columnApp.navigator;
    tester.pumpWidget(columnApp.app({make<Text>({.data = "home"})}));
    OtpScreen::GradientProps props{
        .title = "Code",
        .subtitle = "Type it",
        .icon = make<Text>({.data = "icon"}),
        .topColor = Color(0xFF2884DF),
        .bottomColor = Color(0xB32884DF),
        .showBackArrow = options.showBackArrow,
        .validateOtp =
            [this](const std::string& code) {
              codes.push_back(code);
              answers.emplace_back();
              return answers.back().future();
            },
        .routeCallback =
            [this](BuildContext&) {
              // Still full when the route callback runs: it comes before the clearing.
              boxesAtRoute = boxes();
            },
        .onBackButtonPressed = options.onBack,
    };
    navigator.currentState()->push(
        makePageRoute([props](BuildContext&) { return OtpScreen::withGradientBackground(props); }));
    tester.pumpAndSettle();
  }

  OtpScreenState& keypad() { return find::byType<OtpScreen>().state<OtpScreenState>(); }
  Boxes boxes() {
    const auto& values = keypad().otpValues();
    return Boxes(values.begin(), values.end());
  }
  // Presses keys: digits, 'b' for backspace.
  void press(const std::string& keys) {
    for (char key : keys) {
      const std::string name = key == 'b' ? "backspace" : std::string(1, key);
      tester.tap(find::byKey(valueKey("otp_key_" + name)));
      tester.pump();
    }
  }
  void answer(OtpScreen::ValidateResult result) {
    answers.back().complete(std::move(result));
    tester.pump();
  }

  WidgetTester tester{{.surfaceSize = {500, 800}}};
  GlobalKey<NavigatorState> navigator;
  std::vector<std::string> codes;
  std::vector<Completer<OtpScreen::ValidateResult>> answers;
  std::optional<Boxes> boxesAtRoute;
};

const std::optional<int> _{};

TEST_F(KeypadTest, KeysFillAPrefixAndTheSixthDigitHandsTheCodeOverOnce) {
  struct Case {
    std::string keys;
    Boxes boxes;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"", {_, _, _, _, _, _}, {}},
      {"b", {_, _, _, _, _, _}, {}},
      {"12345", {1, 2, 3, 4, 5, _}, {}},
      {"123b4", {1, 2, 4, _, _, _}, {}},
      {"123456", {1, 2, 3, 4, 5, 6}, {"123456"}},
      {"907150", {9, 0, 7, 1, 5, 0}, {"907150"}},
      // Keys pressed while the code is being checked change nothing and start nothing.
      {"1234567", {1, 2, 3, 4, 5, 6}, {"123456"}},
      {"123456b9", {1, 2, 3, 4, 5, 6}, {"123456"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("keys " + c.keys);
    codes.clear();
    open();
    press(c.keys);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(keypad().isLoading(), !c.codes.empty());
  }
}

TEST_F(KeypadTest, EachAnswerOfTheCheck) {
  // Accepted: the route callback runs with the digits still in, then the boxes clear.
  open();
  press("111111");
  EXPECT_TRUE(find::byType<CircularProgressIndicator>().exists());
  answer(std::nullopt);
  ASSERT_TRUE(boxesAtRoute.has_value());
  EXPECT_EQ(*boxesAtRoute, (Boxes{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(boxes(), (Boxes{_, _, _, _, _, _}));
  EXPECT_FALSE(keypad().isLoading());
  EXPECT_FALSE(find::byType<CircularProgressIndicator>().exists());

  // Kept: the digits stay; a backspace and a new last digit check again.
  boxesAtRoute.reset();
  press("222222");
  answer(std::string());
  EXPECT_EQ(boxes(), (Boxes{2, 2, 2, 2, 2, 2}));
  EXPECT_FALSE(keypad().isLoading());
  press("b3");
  EXPECT_THAT(codes, ElementsAre("111111", "222222", "222223"));

  // Rejected: logged, cleared, nothing on screen; the route callback does not run.
  DebugLogCapture log(false);
  answer(std::string("bad code"));
  EXPECT_TRUE(log.contains("otp msg: bad code"));
  EXPECT_FALSE(find::text("bad code").exists());
  EXPECT_EQ(boxes(), (Boxes{_, _, _, _, _, _}));
  EXPECT_FALSE(boxesAtRoute.has_value());
}

TEST_F(KeypadTest, AFailedCheckUnlocksTheKeypadAndReportsTheError) {
  open();
  press("123456");
  answers.back().completeError(Error(ErrorKind::io, "store unreachable"));
  tester.pump();
  EXPECT_FALSE(keypad().isLoading());
  EXPECT_EQ(boxes(), (Boxes{_, _, _, _, _, _}));
  const auto errors = tester.takeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].description, ::testing::HasSubstr("store unreachable"));
  press("654321");
  EXPECT_THAT(codes, ElementsAre("123456", "654321"));
}

TEST_F(KeypadTest, BackActionFromTheArrowAndTheIcon) {
  // A given action runs from both, also with the arrow hidden.
  int backs = 0;
  open({.showBackArrow = true, .onBack = [&] { ++backs; }});
  tester.tap(find::byKey(valueKey("otp_back_arrow")));
  tester.tap(find::byKey(valueKey("otp_icon")));
  EXPECT_EQ(backs, 2);
  // The platform's back request takes the same way and leaves the keypad in place.
  tester.sendKey(kEscapeKeyCode);
  tester.pump();
  EXPECT_EQ(backs, 3);
  EXPECT_TRUE(find::byType<OtpScreen>().exists());

  backs = 0;
  open({.showBackArrow = false, .onBack = [&] { ++backs; }});
  EXPECT_FALSE(find::byKey(valueKey("otp_back_arrow")).exists());
  tester.tap(find::byKey(valueKey("otp_icon")));
  EXPECT_EQ(backs, 1);

  // Without an action the icon closes the keypad's route, back to the page beneath.
  open({.showBackArrow = false, .onBack = {}});
  tester.tap(find::byKey(valueKey("otp_icon")));
  tester.pumpAndSettle();
  EXPECT_FALSE(find::byType<OtpScreen>().exists());
  EXPECT_TRUE(find::text("home").exists());
}

TEST_F(KeypadTest, KeypadStaysUsableAtEveryWindowSize) {
  for (Size size : {Size{500, 720}, Size{1280, 720}, Size{500, 560}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    tester.setSurfaceSize(size);
    open();
    if (const char* out = std::getenv("ORVELLA_APP_SHOTS")) {
      tester.writePng(std::string(out) + "/keypad_" + std::to_string(int(size.width)) + "x" +
                      std::to_string(int(size.height)) + ".png");
    }
    codes.clear();
    // Every key is on screen and takes its tap.
    press("1234b5");
    press("67");
    press("890");
    EXPECT_TRUE(tester.takeErrors().empty());
    EXPECT_THAT(codes, ElementsAre("123567"));
  }
}

}  // namespace
}  // namespace app
