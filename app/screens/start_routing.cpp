/*
 * Both navigation helpers wrap a screen in a page route through pageOf and act on navigatorKey's
 * navigator when they run: _nextScreen posts a replace-all to the event loop, and pushScreen
 * pushes at once. routeByPhone drives the lookup through callbacks that navigate for the no-PIN
 * and not-found cases. For a user with a PIN, it reads the stored digest and asks PinSessionHelper
 * whether to prompt, then pushes the PIN screen or runs authorizeAccount.
 */
#include "screens/start_routing.h"

#include <utility>

#include "app_root.h"
#include "backend/value.h"
#include "constants/fields.h"
#include "helpers/pin_session_helper.h"
#include "models/user_model.h"
#include "screens/blocked_account_screen.h"
#include "screens/route_targets.h"
#include "screens/sign_in_screen.h"
#include "screens/sign_up_screen.h"
#include "screens/verification_pin_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/shell/navigator.h"

namespace app {

using namespace toolkit;

namespace {

RoutePtr pageOf(WidgetPtr screen) {
  return makePageRoute([screen = std::move(screen)](BuildContext&) { return screen; });
}

}  // namespace

void _nextScreen(WidgetPtr screen) {
  // Deferred, so that the navigation never runs inside the callback or rebuild that asked for
  // it, and a dialog the caller closes first is gone before the new route comes.
  EventLoop::currentOrThrow().post([screen = std::move(screen)] {
    // The navigator is looked up when the posted task runs, not when it was posted; with no
    // navigator, the screen is dropped.
    NavigatorState* navigator = navigatorKey.currentState();
    if (navigator == nullptr) return;
    navigator->pushAndRemoveUntil(pageOf(screen), routes::none());
  });
}

void signOutToSignIn() {
  (void)UserModel::instance().signOut().whenComplete([] { _nextScreen(make<SignInScreen>({})); });
}

void pushScreen(WidgetPtr screen) {
  NavigatorState* navigator = navigatorKey.currentState();
  if (navigator == nullptr) return;
  navigator->push(pageOf(std::move(screen)));
}

Future<void> authorizeAccount() {
  return UserModel::instance().authUserAccount({
      .onBlocked = [] { _nextScreen(make<BlockedAccountScreen>({})); },
      .onReady = [] { _nextScreen(routeTargets().home()); },
      .onNoDocument = [] { _nextScreen(make<SignInScreen>({})); },
      .onLocationNotChosen = [] { _nextScreen(routeTargets().updateLocation()); },
  });
}

Future<void> routeByPhone(std::string phoneNumber, PhoneRouteOptions options) {
  // options and the locals below live in the coroutine frame. These lambdas and the lookup
  // callbacks may therefore hold them by reference only while this call has not finished.
  const auto wanted = [&options] { return !options.stillWanted || options.stillWanted(); };
  const auto beforeRoute = [&options] {
    if (options.beforeRoute) options.beforeRoute();
  };
  bool foundWithPin = false;
  PhoneLookupCallbacks callbacks{
      .onFoundWithoutPin =
          [&] {
            if (!wanted()) return;
            beforeRoute();
            pushScreen(make<VerificationPinSetScreen>({.showBackArrow = false}));
          },
      .onNotFound =
          [&] {
            if (!wanted()) return;
            beforeRoute();
            _nextScreen(make<SignUpScreen>({.phoneNumber = phoneNumber}));
          },
      .onFoundWithPin = [&](const backend::Map&) { foundWithPin = true; },
  };
  const std::optional<backend::DocumentSnapshot> found =
      co_await UserModel::instance().getUserByPhone(phoneNumber, std::move(callbacks),
                                                    options.email);
  if (!found || !foundWithPin) co_return;
  const backend::Map data = found->data();
  const backend::Value* pin = data.find(fields::kUserPin);
  std::optional<std::string> digest;
  // The digest is kept only when the pin field holds a string. A missing or non-string field
  // passes no digest to the PIN screen.
  if (pin != nullptr && pin->is<std::string>()) digest = pin->asString();

  if (!wanted()) co_return;
  const bool prompt = co_await PinSessionHelper::shouldPromptFromUserData(data);
  // Asked again after the rule's await, which may outlast the screen that started the road.
  if (!wanted()) co_return;
  beforeRoute();
  if (prompt) {
    pushScreen(make<VerificationPinScreen>({.storedPinDigest = digest}));
    co_return;
  }
  co_await authorizeAccount();
}

}  // namespace app
