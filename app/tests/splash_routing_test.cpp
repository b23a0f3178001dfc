// Start-up routing: each saved-login, lookup, PIN-rule and account outcome ends in exactly one
// navigation of its kind; the route-replacing step; a failed step's message and retry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/common_dialogs.h"
#include "helpers/pin_session_helper.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "screens/blocked_account_screen.h"
#include "screens/route_targets.h"
#include "screens/sign_in_screen.h"
#include "screens/sign_up_screen.h"
#include "screens/splash_screen.h"
#include "screens/start_routing.h"
#include "screens/verification_pin_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

constexpr const char* kPhone = "+66811112222";

// Stand-ins for the two screens outside the onboarding road.
RouteTargets testTargets() {
  return {
      .home = [] { return make<Text>({.key = valueKey("home_target"), .data = "home"}); },
      .updateLocation =
          [] { return make<Text>({.key = valueKey("location_target"), .data = "location"}); },
  };
}

class OnboardingRoutingTest : public testing::ScreenTest {
 protected:
  void saveLogin(const std::string& phone) {
    auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
    screen.await(prefs->setString("userLogin", phone));
  }
  void markSession(const std::string& userId) {
    screen.await(PinSessionHelper::markSessionActive(userId));
  }

  // The app's root starting at the splash screen, as the app starts. (The splash may have
  // routed away before a first look, so nothing waits for it to show.) A fresh root each time:
  // the navigator takes its first screen only when it is built.
  void startApp() {
    tester().pumpWidget(make<SizedBox>({}));
    tester().pumpWidget(
        make<RestartWidget>({.child = make<MyApp>({.home = make<SplashScreen>()})}));
  }

  // Waits until the stack has `routes` routes with `target` on top, then lets everything that
  // might still be on its way land, and checks nothing else moved.
  void expectOnly(const Finder& target, size_t routes) {
    ASSERT_TRUE(pumpUntil([&] { return target.exists() && routesOf(tester()).count() == routes; }))
        << target.description();
    settle();
    tester().pump(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(routesOf(tester()).count(), routes);
    EXPECT_TRUE(target.exists()) << target.description();
    EXPECT_THAT(routesOf(tester()).kinds(), ::testing::Each(RouteKind::page));
    EXPECT_EQ(find::byType<SplashScreen>().exists(), routes > 1);
  }

  ScopedRouteTargets targets{testTargets()};
};

// Everything the start-up routing can meet, one row each.
TEST_F(OnboardingRoutingTest, EveryOutcomeOpensExactlyOneScreenOfItsKind) {
  const std::string digest = UserModel::getPinHash("123456");
  const backend::Map settingsHidden{{fields::kUserHideLocation, true}};
  const backend::Map settingsShown{{fields::kUserHideLocation, false}};
  const backend::Map settingsUnset{{fields::kUserHideLocation, nullptr}};
  struct Row {
    std::string name;
    std::optional<std::string> savedLogin;
    std::optional<backend::Map> user;  // "Users"/u1 with these overrides
    bool session = false;              // "pin_session_u1" stored
    Finder target;
    size_t routes;  // 1: every route replaced; 2: pushed over the splash
  };
  const auto withPin = [&](backend::Map more) {
    more.set(fields::kUserPhoneNumber, kPhone);
    more.set(fields::kUserPin, digest);
    return more;
  };
  const auto pinScreenWith = [](std::optional<std::string> digest) {
    return find::byWidgetPredicate("PIN check screen", [digest](const Widget& w) {
      auto* s = dynamic_cast<const VerificationPinScreen*>(&w);
      return s != nullptr && s->props.storedPinDigest == digest;
    });
  };
  const Finder pinSetWithoutArrow =
      find::byWidgetPredicate("PIN set screen without arrow", [](const Widget& w) {
        auto* s = dynamic_cast<const VerificationPinSetScreen*>(&w);
        return s != nullptr && !s->props.showBackArrow;
      });
  const Row rows[] = {
      {"no saved login", std::nullopt, std::nullopt, false, find::byType<SignInScreen>(), 1},
      {"saved number not found", kPhone, std::nullopt, false,
       find::byWidgetPredicate("sign-up for the saved number",
                               [](const Widget& w) {
                                 auto* s = dynamic_cast<const SignUpScreen*>(&w);
                                 return s != nullptr && s->props.phoneNumber == kPhone;
                               }),
       1},
      {"no PIN field", kPhone, backend::Map{{fields::kUserPhoneNumber, kPhone}}, false,
       pinSetWithoutArrow, 2},
      {"empty PIN", kPhone,
       backend::Map{{fields::kUserPhoneNumber, kPhone}, {fields::kUserPin, ""}}, false,
       pinSetWithoutArrow, 2},
      {"PIN, no session", kPhone, withPin({}), false, pinScreenWith(digest), 2},
      {"PIN, session, always ask", kPhone,
       withPin({{fields::kUserSettings, backend::Map{{fields::kUserAlwaysAskPin, true},
                                                     {fields::kUserHideLocation, true}}}}),
       true, pinScreenWith(digest), 2},
      {"blocked, no settings", kPhone,
       withPin({{fields::kUserStatus, values::kStatusBlocked}, {fields::kUserSettings, nullptr}}),
       true, find::byType<BlockedAccountScreen>(), 1},
      {"no settings map", kPhone, withPin({{fields::kUserSettings, nullptr}}), true,
       find::byKey(valueKey("location_target")), 1},
      {"hide location unset", kPhone, withPin({{fields::kUserSettings, settingsUnset}}), true,
       find::byKey(valueKey("location_target")), 1},
      {"location hidden", kPhone, withPin({{fields::kUserSettings, settingsHidden}}), true,
       find::byKey(valueKey("home_target")), 1},
      {"location shown", kPhone, withPin({{fields::kUserSettings, settingsShown}}), true,
       find::byKey(valueKey("home_target")), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.savedLogin) saveLogin(*row.savedLogin);
    if (row.user) backend().addUser("u1", *row.user);
    if (row.session) markSession("u1");
    startApp();
    expectOnly(row.target, row.routes);
    if (row.name == "location shown") {
      // The stored location is refreshed only when the user lets it show.
      EXPECT_EQ(backend().read("Users/u1")->find(fields::kUserCountry)->asString(), "Unknown");
    }
    if (row.name == "location hidden") {
      EXPECT_EQ(backend().read("Users/u1")->find(fields::kUserCountry)->asString(), "");
    }
    // The next row starts from an empty store and no preferences.
    auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
    screen.await(prefs->clear());
    screen.await(backend().db.collection("Users").doc("u1").deleteDocument());
  }
}

TEST_F(OnboardingRoutingTest, AUserWhoseDocumentIsGoneAtTheCheckGoesToSignIn) {
  // Found by number, but the document the account check reads (its user id) does not exist.
  saveLogin(kPhone);
  backend().addUser("stale", {{fields::kUserId, "removed"},
                              {fields::kUserPhoneNumber, kPhone},
                              {fields::kUserPin, UserModel::getPinHash("123456")}});
  markSession("removed");
  startApp();
  expectOnly(find::byType<SignInScreen>(), 1);
}

TEST_F(OnboardingRoutingTest, ARestartDuringTheRoutingLeavesTheRoadToTheNewSplash) {
  saveLogin(kPhone);
  backend().addUser("u1", {{fields::kUserPhoneNumber, kPhone}});
  startApp();
  // The language change restarts the root while the first lookup is on its way.
  RestartWidget::restartApp();
  expectOnly(find::byType<VerificationPinSetScreen>(), 2);
}

TEST_F(OnboardingRoutingTest, NextScreenActsOnTheNextTurnAndRemovesDialogsToo) {
  showScreen(make<Text>({.data = "first"}));
  BuildContext& context = find::text("first").single();
  errorDialog(context, "an open dialog");
  (void)showModalBottomSheet(
      context, {.builder = [](BuildContext&) { return make<Text>({.data = "an open sheet"}); }});
  tester().pump();
  ASSERT_EQ(routesOf(tester()).count(), 3u);

  _nextScreen(make<Text>({.data = "next"}));
  EXPECT_EQ(routesOf(tester()).count(), 3u) << "nothing may move inside the caller's turn";
  EXPECT_FALSE(find::text("next").exists());

  tester().runAsync();
  tester().pumpAndSettle();
  EXPECT_THAT(routesOf(tester()).kinds(), ElementsAre(RouteKind::page));
  EXPECT_TRUE(find::text("next").exists());
  EXPECT_FALSE(find::text("an open dialog").exists());
  EXPECT_FALSE(find::text("an open sheet").exists());
  // Nothing to go back to.
  EXPECT_FALSE(navigatorKey.currentState()->canPop());
}

TEST_F(OnboardingRoutingTest, AFailedStepShowsTheFailureAndRetryRunsTheChainAgain) {
  // A document that cannot become a user fails the lookup: it is none of the outcomes.
  saveLogin(kPhone);
  backend().write("Users/u1", {{fields::kUserPhoneNumber, kPhone}});
  startApp();
  ASSERT_TRUE(pumpUntilFound(find::text("Something went wrong. Please try again.")));
  EXPECT_EQ(routesOf(tester()).count(), 1u);
  EXPECT_TRUE(find::byType<SplashScreen>().exists());
  EXPECT_FALSE(find::byType<SignUpScreen>().exists());

  // Once the document is sound, the retry gets through to the outcome.
  backend().addUser("u1", {{fields::kUserPhoneNumber, kPhone}});
  tester().tap(find::byKey(valueKey("splash_retry")));
  expectOnly(find::byType<VerificationPinSetScreen>(), 2);
  EXPECT_FALSE(find::text("Something went wrong. Please try again.").exists());
}

}  // namespace
}  // namespace app
