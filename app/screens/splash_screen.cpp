/*
 * Runs the start-up chain from initState, and again on each retry. runStartRouting checks the
 * store version and reads the saved phone number. It then opens the update or sign-in screen, or
 * hands the number to routeByPhone. Any error from the chain is recorded under the "start_routing"
 * tag and sets failed_, which build shows in place of the spinner.
 */
#include "screens/splash_screen.h"

#include <string>
#include <utility>

#include "helpers/crash_reporting.h"
#include "localization/app_localizations.h"
#include "packages/os/preferences.h"
#include "screens/sign_in_screen.h"
#include "screens/start_routing.h"
#include "screens/update_app_screen.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/app_logo.h"
#include "widgets/buttons.h"
#include "widgets/progress.h"

namespace app {

using namespace toolkit;

// The preference the last found user's phone number is kept in.
constexpr const char* kUserLoginKey = "userLogin";

Future<void> runStartRouting(AppHelper helper, Lifetime splash) {
  // A splash that has gone (the root restarted) leaves the road to the new one.
  Future<int> version = helper.getAppStoreVersion();
  // Awaited through splash.guard, so a splash that is no longer alive ends the chain here without
  // opening anything.
  const int storeVersion = co_await splash.guard(version);
  debugLog("storeVersion: " + std::to_string(storeVersion));
  // Any store version above 1 replaces every route with the update screen and ends the routing.
  // For example, 2 goes there, while 0 or 1 go on to the saved login.
  if (storeVersion > 1) {
    _nextScreen(make<UpdateAppScreen>({}));
    debugLog("Go to update screen");
    co_return;
  }
  Future<std::shared_ptr<packages::os::SharedPreferences>> loading =
      packages::os::SharedPreferences::getInstance();
  const auto prefs = co_await splash.guard(loading);
  const std::optional<std::string> phone = prefs->getString(kUserLoginKey);
  // Without a saved number, the road ends at the sign-in screen.
  if (!phone) {
    _nextScreen(make<SignInScreen>({}));
    co_return;
  }
  debugLog("User logged in with phone: " + *phone);
  // routeByPhone has no lifetime of its own, so stillWanted asks this splash's lifetime before
  // each of its steps. Its failures come back out through this co_await.
  PhoneRouteOptions options{.stillWanted = [splash] { return splash.alive(); }};
  co_await routeByPhone(*phone, std::move(options));
}

std::unique_ptr<StateBase> SplashScreen::createState() const {
  return std::make_unique<SplashScreenState>();
}

void SplashScreenState::initState() {
  startRouting();
}

void SplashScreenState::startRouting() {
  // A retry first clears the failure so that build shows the spinner again. The check keeps the
  // first start from a needless rebuild.
  if (failed_) setState([&] { failed_ = false; });
  // The failure callback may run after this state has gone, so it sets failed_ only through
  // whenMounted. The future itself is dropped: success needs no handling, since the chain
  // navigates on its own.
  auto showFailure = whenMounted([this] { setState([&] { failed_ = true; }); });
  (void)runStartRouting(appHelper_, lifetime()).catchError([showFailure](std::exception_ptr error) {
    recordError(error, {}, "start_routing");
    showFailure();
  });
}

WidgetPtr SplashScreenState::build(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& strings = AppLocalizations::of(context);
  const Color muted = theme.colorScheme.onSurface.withOpacity(0.6);
  WidgetList children{
      make<AppLogo>(),
      make<SizedBox>({.height = 10}),
      make<Text>({.data = "Orvella Chat",
                  .style = {.fontSize = 25,
                            .weight = FontWeight::bold,
                            .color = theme.colorScheme.onSurface}}),
      make<SizedBox>({.height = 5}),
      make<Text>({
          .data = strings.translate("app_short_description"),
          .style = {.fontSize = 18, .color = muted},
          .textAlign = TextAlign::center,
      }),
      make<SizedBox>({.height = 20}),
  };
  // failed_ picks between the spinner and the error text with its retry button, which calls
  // startRouting again.
  if (!failed_) {
    children.push_back(make<MyCircularProgress>());
  } else {
    children.push_back(make<Text>({
        .data = strings.translate("something_went_wrong"),
        .style = {.fontSize = 18, .color = theme.colorScheme.error},
        .textAlign = TextAlign::center,
    }));
    children.push_back(make<SizedBox>({.height = 20}));
    children.push_back(make<DefaultButton>({
        .key = valueKey("splash_retry"),
        .label = make<Text>({.data = strings.translate("retry"),
                             .style = {.fontSize = 18, .color = colors::white}}),
        .onPressed = [this] { startRouting(); },
    }));
  }
  return make<Scaffold>({
      .body = make<SafeArea>({
          .child = make<Center>({
              .child = make<SingleChildScrollView>({
                  .padding = EdgeInsets::symmetric(20, 0),
                  .child = make<Column>({
                      .mainAxisSize = MainAxisSize::min,
                      .children = children,
                  }),
              }),
          }),
      }),
      .backgroundColor = theme.scaffoldBackgroundColor,
  });
}

}  // namespace app
