// The PIN check and PIN set screens over the real store: what a right or wrong PIN, a stored
// PIN and a failed store lead to, and their back actions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "helpers/pin_session_helper.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "plugins/otp_screen/otp_screen.h"
#include "screens/route_targets.h"
#include "screens/sign_in_screen.h"
#include "screens/verification_pin_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

// Shown in a dialog both for a typed PIN that does not match and for a PIN that could not be
// stored, so the wrong-PIN and failed-store tests look for the same text.
constexpr const char* kWrongPin = "We were unable to verify your number.";
// Snack bar text for a failed account check, which keeps the keypad on screen instead of opening a
// dialog.
constexpr const char* kFailure = "Something went wrong. Please try again.";

// Each test signs in u1 through the fixture's backend, shows one screen with showScreen, then
// pumps until the expected route stack appears; home and location targets are swapped for plain
// texts so navigation can be seen without the real screens.
class PinScreensTest : public testing::ScreenTest {
 protected:
  // Taps keys named otp_key_ plus the digit, pumping after each, so the sixth tap hands the code
  // over; only digits are mapped here, with no backspace.
  void enterPin(const std::string& pin) {
    for (char digit : pin) {
      tester().tap(find::byKey(valueKey(std::string("otp_key_") + digit)));
      tester().pump();
    }
  }
  // Waits on the helper's future through screen.await, so the answer reflects the store after the
  // flow has finished writing.
  bool sessionActive(const std::string& userId) {
    return screen.await(PinSessionHelper::hasActiveSession(userId));
  }
  // A keypad counts as cleared when no box holds a digit.
  bool boxesEmpty() {
    for (const auto& box : find::byType<OtpScreen>().state<OtpScreenState>().otpValues()) {
      if (box) return false;
    }
    return true;
  }
  // The home stand-in is the only route.
  bool onlyHome() {
    return find::byKey(valueKey("home_target")).exists() && routesOf(tester()).count() == 1;
  }

  // Held for the fixture's lifetime, so any navigation to home or to the location update builds
  // these texts.
  ScopedRouteTargets targets{{
      .home = [] { return make<Text>({.key = valueKey("home_target"), .data = "home"}); },
      .updateLocation = [] { return make<Text>({.data = "location"}); },
  }};
  const backend::Map ready{
      {fields::kUserSettings, backend::Map{{fields::kUserHideLocation, true}}}};
};

TEST_F(PinScreensTest, RightPinMarksTheSessionAndReplacesEveryRoute) {
  backend().signIn("u1", ready);
  // The digest is made by the same getPinHash the screen is expected to compare against, so typing
  // 123456 is a match.
  showScreen(make<VerificationPinScreen>({.storedPinDigest = UserModel::getPinHash("123456")}));
  enterPin("123456");
  ASSERT_TRUE(pumpUntil([&] { return onlyHome(); }));
  EXPECT_TRUE(sessionActive("u1"));
}

TEST_F(PinScreensTest, AlwaysAskLetsTheUserInWithoutRememberingThePin) {
  backend().signIn(
      "u1", {{fields::kUserSettings,
              backend::Map{{fields::kUserHideLocation, true}, {fields::kUserAlwaysAskPin, true}}}});
  showScreen(make<VerificationPinScreen>({.storedPinDigest = UserModel::getPinHash("123456")}));
  enterPin("123456");
  ASSERT_TRUE(pumpUntil([&] { return onlyHome(); }));
  // With kUserAlwaysAskPin set the user still reaches home, but no session is recorded for u1.
  EXPECT_FALSE(sessionActive("u1"));
}

TEST_F(PinScreensTest, WrongPinsShowTheErrorOverAClearedKeypad) {
  backend().signIn("u1", ready);
  struct Case {
    std::string name;
    std::optional<std::string> digest;
    std::string typed;
  };
  // The digest upper-cased; the right PIN against it is expected to count as wrong, so the
  // comparison must not ignore case.
  std::string upper = UserModel::getPinHash("123456");
  for (char& c : upper)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"another PIN", UserModel::getPinHash("123456"), "654321"},
      {"upper-case digest", upper, "123456"},
      {"no digest", std::nullopt, "123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pumping an empty box first drops the previous screen and its state, so each case starts with
    // a fresh keypad.
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<VerificationPinScreen>({.storedPinDigest = c.digest}));
    enterPin(c.typed);
    ASSERT_TRUE(pumpUntilFound(find::text(kWrongPin)));
    EXPECT_TRUE(boxesEmpty());
    // Page plus dialog: the error sits over the PIN screen and nothing navigated away.
    EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page, RouteKind::dialog));
    EXPECT_FALSE(sessionActive("u1"));
  }
}

TEST_F(PinScreensTest, AFailedAccountCheckKeepsTheKeypad) {
  // A document without a status cannot be checked.
  backend().signIn("u1", ready);
  // Overwriting Users/u1 with only its id drops the status, so the check after a correct PIN
  // fails.
  backend().write("Users/u1", {{fields::kUserId, "u1"}});
  showScreen(make<VerificationPinScreen>({.storedPinDigest = UserModel::getPinHash("123456")}));
  enterPin("123456");
  // The failure shows as a snack bar, so the current snack bar text is polled rather than a
  // widget.
  ASSERT_TRUE(pumpUntil([&] { return snackBarsOf(tester()).currentText() == kFailure; }));
  EXPECT_TRUE(find::byType<VerificationPinScreen>().exists());
  EXPECT_TRUE(boxesEmpty());
  EXPECT_EQ(routesOf(tester()).count(), 1u);
}

TEST_F(PinScreensTest, BackFromThePinCheckLeavesForSignInAndKeepsTheSavedLogin) {
  backend().signIn("u1", ready);
  // The saved login goes into shared preferences before the screen opens, so the back action can
  // be shown to leave it in place.
  auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
  screen.await(prefs->setString("userLogin", "+66800000000"));
  showScreen(make<VerificationPinScreen>({.storedPinDigest = UserModel::getPinHash("123456")}));
  // The icon above the title takes the same way as the arrow.
  tester().tap(find::byKey(valueKey("otp_icon")));
  // Sign-in as the only route shows the back action replaced the stack rather than pushing over
  // it.
  ASSERT_TRUE(pumpUntil(
      [&] { return find::byType<SignInScreen>().exists() && routesOf(tester()).count() == 1; }));
  EXPECT_EQ(prefs->getString("userLogin"), "+66800000000");
}

TEST_F(PinScreensTest, SetPinStoresTheDigestForgetsTheSessionAndGoesOn) {
  backend().signIn("u1", ready);
  // A session is marked active first so the test can show that setting a PIN ends it.
  screen.await(PinSessionHelper::markSessionActive("u1"));
  showScreen(make<VerificationPinSetScreen>({.showBackArrow = false}));
  enterPin("000000");
  ASSERT_TRUE(pumpUntil([&] { return onlyHome(); }));
  // The value is the digest the store is expected to hold for 000000, so it is tied to how
  // getPinHash digests that PIN.
  EXPECT_EQ(backend().read("Users/u1")->find(fields::kUserPin)->asString(),
            "670b14728ad9902aecba32e22fa4f6bd");
  EXPECT_FALSE(sessionActive("u1"));
}

TEST_F(PinScreensTest, AFailedPinStoreClosesTheProgressAndShowsTheError) {
  // The held user's document is gone: the update has nothing to write to.
  backend().signIn("u1", ready);
  // Deleting the document while u1 stays signed in leaves the PIN update with nothing to write to.
  screen.await(backend().db.collection("Users").doc("u1").deleteDocument());
  showScreen(make<VerificationPinSetScreen>({.showBackArrow = false}));
  enterPin("123456");
  ASSERT_TRUE(pumpUntilFound(find::text(kWrongPin)));
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page, RouteKind::dialog));
  EXPECT_TRUE(boxesEmpty());
}

TEST_F(PinScreensTest, PinSetBackActionOnlyWithItsArrow) {
  backend().signIn("u1", ready);
  // Without the arrow (a step of a sign-in) the icon and the back request do nothing.
  showScreen(make<Text>({.data = "beneath"}));
  // Pushed over the text page, so a working back action would bring that page back.
  navigatorKey.currentState()->push(makePageRoute(
      [](BuildContext&) { return make<VerificationPinSetScreen>({.showBackArrow = false}); }));
  tester().pumpAndSettle();
  tester().tap(find::byKey(valueKey("otp_icon")));
  tester().sendKey(kEscapeKeyCode);
  tester().pumpAndSettle();
  EXPECT_TRUE(find::byType<VerificationPinSetScreen>().exists());
  // With it (a reset from the profile) the arrow closes the screen.
  navigatorKey.currentState()->push(makePageRoute(
      [](BuildContext&) { return make<VerificationPinSetScreen>({.showBackArrow = true}); }));
  tester().pumpAndSettle();
  tester().tap(find::byKey(valueKey("otp_back_arrow")));
  tester().pumpAndSettle();
  // One PIN set screen left: the arrowed one closed while the first, without an arrow, stayed.
  EXPECT_EQ(find::byType<VerificationPinSetScreen>().count(), 1);
}

}  // namespace
}  // namespace app
