#pragma once

// The steps that follow a confirmed block, unblock or report of another user. Each runs after
// the element that started it (a sheet, a dialog) has closed, so each is a free coroutine that
// takes its inputs by value and opens its progress dialog on the app's navigator. Each hides
// only its own progress dialog (a user who closed it early loses nothing else) and tells the
// outcome in a snack-bar message; a failure is shown in red and then goes on to the loop's
// uncaught-error handler (crash reporting). Main thread only; needs UserModel bound and holding
// the signed-in user, and the app's navigator mounted (without it nothing runs).

#include <string>

#include "toolkit/async/coroutine.h"
#include "toolkit/shell/navigator.h"

namespace app {

// Blocks `userId`. A new block shows "user_has_been_blocked" in green and then removes
// `closeOnNewBlock` (an empty handle removes nothing); an existing one shows
// "you_have_already_blocked_this_user" in red.
toolkit::Task blockUserFlow(std::string userId, toolkit::RouteHandle closeOnNewBlock = {});

// Removes the block of `userId` and shows "user_has_been_unblocked" in green once it is stored.
toolkit::Task unblockUserFlow(std::string userId);

// Files the report of `userId` with `reason` and shows the thank-you message in green.
toolkit::Task flagUserFlow(std::string userId, std::string reason);

}  // namespace app
