// The whole onboarding road in the app's real root over an empty store: a new user from the
// first start through the phone number, sign-up and PIN to the location step, then the same
// user's next start through the saved login and the PIN check to the home screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "screens/phone_number_screen.h"
#include "screens/route_targets.h"
#include "screens/sign_in_screen.h"
#include "screens/sign_up_screen.h"
#include "screens/splash_screen.h"
#include "screens/verification_pin_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace toolkit;

class OnboardingFlowTest : public testing::ScreenTest {
 protected:
  void startApp() {
    tester().pumpWidget(make<SizedBox>({}));
    tester().pumpWidget(make<RestartWidget>({.child = make<MyApp>()}));
  }
  bool onlyRoute(const Finder& screen) {
    return screen.exists() && routesOf(tester()).count() == 1;
  }
  void enterPin(const std::string& pin) {
    for (char digit : pin) {
      tester().tap(find::byKey(valueKey(std::string("otp_key_") + digit)));
      tester().pump();
    }
  }

  ScopedRouteTargets targets{{
      .home = [] { return make<Text>({.key = valueKey("home_target"), .data = "home"}); },
      .updateLocation =
          [] { return make<Text>({.key = valueKey("location_target"), .data = "location"}); },
  }};
};

TEST_F(OnboardingFlowTest, NewUserThenReturningUser) {
  // First start: nothing saved, so the sign-in screen.
  startApp();
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byType<SignInScreen>()); }));

  // Phone number: not found, so sign-up for it.
  tester().tap(find::byKey(valueKey("sign_in_phone")));
  tester().pumpAndSettle();
  tester().enterText(find::byKey(valueKey("phone_field")), "5550123456");
  tester().tap(find::byKey(valueKey("phone_continue")));
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byType<SignUpScreen>()); }));

  // Sign-up (the photo as the file dialog would hand it over).
  const fs::path photo = backend().dir() / "me.png";
  fs::copy_file(fs::path(ORVELLA_APP_ASSETS_DIR) / "images/user_placeholder.png", photo);
  find::byType<SignUpScreen>().state<SignUpScreenState>().setPhoto(photo);
  tester().enterText(find::byKey(valueKey("sign_up_fullname")), "Ada");
  tester().enterText(find::byKey(valueKey("sign_up_bio")), "Hello");
  tester().tap(find::byKey(valueKey("sign_up_gender")));
  tester().pumpAndSettle();
  tester().tap(find::text("Male").last());
  tester().pumpAndSettle();
  tester().tap(find::byKey(valueKey("sign_up_agree")));
  tester().tap(find::byKey(valueKey("sign_up_create")));
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byType<VerificationPinSetScreen>()); }));

  // PIN set: a new account has not chosen about its location yet.
  enterPin("246810");
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byKey(valueKey("location_target"))); }));
  const std::string id = UserModel::instance().user().userId;
  EXPECT_EQ(backend().read("Users/" + id)->find(fields::kUserPin)->asString(),
            UserModel::getPinHash("246810"));
  EXPECT_EQ(backend().read("Users/" + id)->find(fields::kUserPhoneNumber)->asString(),
            "+15550123456");

  // The location step is another screen's; here it has been taken, hiding the location.
  screen.await(
      UserModel::instance().updateUserData({{"user_settings.user_hide_location", true}}, id));

  // Next start: the saved login finds the user, and a PIN set since asks for it.
  startApp();
  ASSERT_TRUE(pumpUntilFound(find::byType<VerificationPinScreen>()));
  EXPECT_TRUE(find::byType<SplashScreen>().exists());
  enterPin("246810");
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byKey(valueKey("home_target"))); }));

  // And the start after that remembers the passed check.
  startApp();
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byKey(valueKey("home_target"))); }));
}

}  // namespace
}  // namespace app
