#pragma once

// The steps the onboarding screens share to leave the road: the route-replacing step, the
// lookup by phone number with its PIN step, and the account check with its four outcomes.
// Every navigation goes through the app's navigator (navigatorKey), so a step that finishes
// after the screen that started it has gone still acts on the live stack, and one that
// finishes after the app's tree has gone does nothing. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/future.h"
#include "toolkit/widgets/framework/widget.h"

namespace app {

// Returns at once; on the next turn of the loop pushes `screen` on a full-screen page route and
// removes every other route (pages, dialogs and sheets alike), so that the back action has
// nothing to return to.
void _nextScreen(toolkit::WidgetPtr screen);

// Pushes `screen` on a full-screen page route over the current one, at once.
void pushScreen(toolkit::WidgetPtr screen);

// Signs out (which never fails) and then, on the next turn of the loop, leaves SignInScreen as
// the only route, whatever sign-out met on its way.
void signOutToSignIn();

// Checks the held user's account and opens, with _nextScreen, the screen its outcome leads to:
// the blocked page, the home screen, the sign-in screen (no user document) or the location
// step. Fails as the check fails (nothing is opened then).
toolkit::Future<void> authorizeAccount();

// What the phone lookup does besides looking up.
struct PhoneRouteOptions {
  // The Google account's address to link to the found user once its PIN step has passed.
  std::optional<std::string> email{};
  // Runs right before the lookup's navigation (or before the account check), e.g. to close a
  // progress dialog. May be unset.
  std::function<void()> beforeRoute{};
  // Asked before each step and navigation: false ends the road quietly (the screen that
  // started it has gone, e.g. the root restarted). Unset: always goes on.
  std::function<bool()> stillWanted{};
};

// Looks the number up and goes on: not found opens the sign-up screen for the number (replacing
// every route); a user without a PIN gets the PIN set screen pushed, without its back arrow; a
// user with a PIN gets the PIN check screen pushed when the PIN session rule asks, otherwise
// the account check runs. Fails when the lookup, the rule or the check fails, opening nothing.
toolkit::Future<void> routeByPhone(std::string phoneNumber, PhoneRouteOptions options = {});

}  // namespace app
