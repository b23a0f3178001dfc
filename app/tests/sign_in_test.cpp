// Sign-in: which roads the settings offer, the Google and Apple roads through their provider
// clients, and the phone number screen's form and lookup over the real store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "engine/messaging/method_channel.h"
#include "helpers/app_helper.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/signin/apple_sign_in.h"
#include "packages/signin/google_sign_in.h"
#include "screens/phone_number_screen.h"
#include "screens/route_targets.h"
#include "screens/sign_in_screen.h"
#include "screens/sign_up_screen.h"
#include "screens/verification_pin_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

// The notice the phone screen shows when the lookup fails.
constexpr const char* kFailure = "Something went wrong. Please try again.";

class SignInTest : public testing::ScreenTest {
 protected:
  SignInTest() {
    // Binds the platform clients to the app side of the test engine's messengers, so every sign-in
    // call goes over a channel. With no handler registered, the providers answer "unsupported".
    engine::BinaryMessenger& appSide = tester().engine().messengers().appSide();
    AppHelper::bindPlatform({
        .imagePicker = std::make_shared<packages::os::ImagePicker>(appSide),
        .googleSignIn = std::make_shared<packages::signin::GoogleSignIn>(appSide),
        .appleSignIn = std::make_shared<packages::signin::AppleSignIn>(appSide),
    });
  }

  // Answers the provider's channel with `reply` (null: the user cancelled).
  void provide(const char* channel, engine::EncodableValue reply) {
    // Registers a handler on the plugin side that answers every method call on `channel` with
    // `reply`, whatever the method. A later call for the same channel replaces the earlier answer.
    engine::MethodChannel(tester().engine().messengers().pluginSide(), channel)
        .setMethodCallHandler([reply](const engine::MethodCall&, engine::MethodResult result) {
          result.success(reply);
        });
  }

  // The top edge of the widget with this key, used to check the order of the sign-in buttons.
  double top(const char* key) { return find::byKey(valueKey(key)).rect().top; }

  // Replaces the home and update-location destinations with plain texts, so reaching home shows up
  // as the "home_target" key.
  ScopedRouteTargets targets{{
      .home = [] { return make<Text>({.key = valueKey("home_target"), .data = "home"}); },
      .updateLocation = [] { return make<Text>({.data = "location"}); },
  }};
  const backend::Map ready{
      {fields::kUserSettings, backend::Map{{fields::kUserHideLocation, true}}}};
};

TEST_F(SignInTest, TheSettingsChooseTheOutsideRoads) {
  struct Case {
    bool apple, google;
  };
  // All four on/off pairs of the Apple and Google switches. The phone button always shows, and the
  // buttons that show are stacked phone, then Apple, then Google.
  for (const Case c :
       {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.apple) + std::to_string(c.google));
    AppModel::instance().setAppInfo(
        {{fields::kEnaAppleAuth, c.apple}, {fields::kEnaGoogleAuth, c.google}});
    // Pumping an empty box first throws away the previous screen, so each case builds a new one
    // under the new app info.
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<SignInScreen>());
    EXPECT_TRUE(find::byKey(valueKey("sign_in_phone")).exists());
    EXPECT_EQ(find::byKey(valueKey("sign_in_apple")).exists(), c.apple);
    EXPECT_EQ(find::byKey(valueKey("sign_in_google")).exists(), c.google);
    if (c.apple) {
      EXPECT_LT(top("sign_in_phone"), top("sign_in_apple"));
    }
    if (c.google) {
      EXPECT_LT(top(c.apple ? "sign_in_apple" : "sign_in_phone"), top("sign_in_google"));
    }
  }
  // Without the switches in the settings both roads show.
  AppModel::instance().setAppInfo({});
  tester().pumpWidget(make<SizedBox>({}));
  showScreen(make<SignInScreen>());
  EXPECT_TRUE(find::byKey(valueKey("sign_in_apple")).exists());
  EXPECT_TRUE(find::byKey(valueKey("sign_in_google")).exists());
}

// No channel handler is registered, so both providers fail with "unsupported"; the failures are
// only logged, and the single page stays.
TEST_F(SignInTest, WithoutProvidersBothRoadsAreLoggedFailuresAndTheScreenStays) {
  showScreen(make<SignInScreen>());
  DebugLogCapture log(false);
  tester().tap(find::byKey(valueKey("sign_in_google")));
  tester().tap(find::byKey(valueKey("sign_in_apple")));
  settle();
  tester().pumpAndSettle();
  EXPECT_TRUE(log.contains("Google Sign-In Failed: unsupported"));
  EXPECT_TRUE(log.contains("Apple Sign-In Failed: unsupported"));
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page));
  EXPECT_TRUE(find::byType<SignInScreen>().exists());
}

TEST_F(SignInTest, GoogleRoad) {
  // Cancelled: nothing at all.
  provide("orvella/google_sign_in", engine::EncodableValue());
  showScreen(make<SignInScreen>());
  {
    DebugLogCapture log(false);
    tester().tap(find::byKey(valueKey("sign_in_google")));
    settle();
    tester().pumpAndSettle();
    EXPECT_FALSE(log.contains("Google Sign-In"));
    EXPECT_EQ(routesOf(tester()).count(), 1u);
  }
  // An address nobody has: the phone number screen, carrying it.
  provide("orvella/google_sign_in", engine::EncodableMap{{"email", "ann@mail.test"}});
  tester().tap(find::byKey(valueKey("sign_in_google")));
  ASSERT_TRUE(pumpUntilFound(find::byType<PhoneNumberScreen>()));
  EXPECT_EQ(find::byType<PhoneNumberScreen>().widget<PhoneNumberScreen>().props.email,
            "ann@mail.test");
  EXPECT_EQ(routesOf(tester()).count(), 2u);

  // An address a user has: straight to the account check, no PIN.
  backend().addUser("u1",
                    {{fields::kUserEmail, "ann@mail.test"},
                     {fields::kUserPin, UserModel::getPinHash("111111")},
                     {fields::kUserSettings, backend::Map{{fields::kUserHideLocation, true}}}});
  // A new sign-in screen for the known user's attempt. Reaching home leaves one route, so the
  // earlier routes are replaced rather than stacked.
  tester().pumpWidget(make<SizedBox>({}));
  showScreen(make<SignInScreen>());
  tester().tap(find::byKey(valueKey("sign_in_google")));
  ASSERT_TRUE(pumpUntil([&] {
    return find::byKey(valueKey("home_target")).exists() && routesOf(tester()).count() == 1;
  }));
}

TEST_F(SignInTest, AppleCredentialWithoutAnIdentifierLooksNothingUp) {
  // A user whose field is empty must not be found by an empty identifier.
  backend().addUser("u1", {{fields::kUserAppleId, ""}});
  provide("orvella/apple_sign_in", engine::EncodableMap{{"email", "ann@mail.test"}});
  showScreen(make<SignInScreen>());
  DebugLogCapture log(false);
  tester().tap(find::byKey(valueKey("sign_in_apple")));
  settle();
  tester().pumpAndSettle();
  EXPECT_TRUE(log.contains("Apple Sign-In Failed: "));
  EXPECT_FALSE(log.contains("Apple Sign-In Success"));
  EXPECT_EQ(routesOf(tester()).count(), 1u);
}

class PhoneNumberTest : public SignInTest {
 protected:
  void open() {
    showScreen(make<SignInScreen>());
    tester().tap(find::byKey(valueKey("sign_in_phone")));
    tester().pumpAndSettle();
    ASSERT_TRUE(find::byType<PhoneNumberScreen>().exists());
  }
  PhoneNumberScreenState& phone() {
    return find::byType<PhoneNumberScreen>().state<PhoneNumberScreenState>();
  }
  void type(const std::string& text) {
    tester().enterText(find::byKey(valueKey("phone_field")), text);
    tester().pump();
  }
  void submit() {
    tester().tap(find::byKey(valueKey("phone_continue")));
    tester().pump();
  }
};

TEST_F(PhoneNumberTest, OnlyDigitsAndANumberLongEnoughGetThrough) {
  open();
  submit();
  EXPECT_TRUE(find::text("Please enter your phone number").exists());
  // Non-digits are dropped and the "+1" dialling code is added: "12 3+4a5" becomes "+112345",
  // seven characters, short of the nine needed.
  type("12 3+4a5");
  EXPECT_EQ(phone().phoneNumber(), "+112345");
  // Fewer than nine characters with the dialling code could not make an account.
  submit();
  EXPECT_TRUE(find::text("Please enter a valid phone number").exists());
  EXPECT_EQ(routesOf(tester()).count(), 2u);
  // "+11234567" has exactly nine characters, enough to pass the check.
  type("1234567");
  EXPECT_EQ(phone().phoneNumber(), "+11234567");
  submit();
  EXPECT_FALSE(find::text("Please enter a valid phone number").exists());
  // Not found: sign-up for exactly that number, as the only route.
  ASSERT_TRUE(pumpUntil(
      [&] { return find::byType<SignUpScreen>().exists() && routesOf(tester()).count() == 1; }));
  EXPECT_EQ(find::byType<SignUpScreen>().widget<SignUpScreen>().props.phoneNumber, "+11234567");
}

TEST_F(PhoneNumberTest, FoundUsersGetTheirPinScreenOverTheForm) {
  // u1 has no PIN and gets the screen that sets one; u2 has a PIN hash and gets the screen that
  // checks it against that hash.
  backend().addUser("u1", {{fields::kUserPhoneNumber, "+15550001"}});
  backend().addUser("u2", {{fields::kUserPhoneNumber, "+15550002"},
                           {fields::kUserPin, UserModel::getPinHash("123456")}});
  open();
  type("5550001");
  submit();
  ASSERT_TRUE(pumpUntilFound(find::byType<VerificationPinSetScreen>()));
  // The progress dialog is gone; the form is beneath, its number still typed.
  EXPECT_THAT(routesOf(tester()).kinds(),
              ElementsAre(RouteKind::page, RouteKind::page, RouteKind::page));
  // Popping the PIN screen shows that the form beneath has kept its typed number.
  navigatorKey.currentState()->pop();
  tester().pumpAndSettle();
  EXPECT_EQ(phone().phoneNumber(), "+15550001");

  type("5550002");
  submit();
  ASSERT_TRUE(pumpUntilFound(find::byType<VerificationPinScreen>()));
  EXPECT_EQ(
      find::byType<VerificationPinScreen>().widget<VerificationPinScreen>().props.storedPinDigest,
      UserModel::getPinHash("123456"));
  EXPECT_EQ(routesOf(tester()).count(), 3u);
}

TEST_F(PhoneNumberTest, AFailingLookupClosesItsDialogAndKeepsTheForm) {
  // A document that cannot become a user fails the lookup.
  backend().write("Users/broken", {{fields::kUserPhoneNumber, "+15550003"}});
  open();
  type("5550003");
  submit();
  ASSERT_TRUE(pumpUntil([&] { return snackBarsOf(tester()).currentText() == kFailure; }));
  tester().pumpAndSettle();
  // The sign-in screen and the form are the only routes left, so the progress dialog has closed
  // and no sign-up screen was pushed.
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page, RouteKind::page));
  EXPECT_EQ(phone().phoneNumber(), "+15550003");
  EXPECT_FALSE(find::byType<SignUpScreen>().exists());
}

}  // namespace
}  // namespace app
