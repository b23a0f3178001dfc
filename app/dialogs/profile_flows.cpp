/*
 * Wraps each block, unblock and report call in underProgress. underProgress shows a dismissible
 * progress dialog on navigatorKey, awaits the call and hides that dialog; on a failure it shows
 * the red message and then rethrows. The flows read every translated string before their first
 * suspension, so no BuildContext is used after an await. answeredTrue turns the void results of
 * unblock and report into the bool answer that underProgress expects.
 */
#include "dialogs/profile_flows.h"

#include <exception>
#include <functional>
#include <utility>

#include "api/blocked_users_api.h"
#include "app_root.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

std::string translated(toolkit::BuildContext& navigator, const char* key) {
  return AppLocalizations::of(navigator).translate(key);
}

// Runs `action` behind a dismissible progress dialog and gives its answer. The dialog goes
// either way (only that dialog); on a failure the red failure text shows and the error is
// rethrown. `action` is a parameter, so what it captures lives in this frame.
toolkit::Future<bool> underProgress(toolkit::BuildContext& navigator,
                                    std::function<toolkit::Future<bool>()> action) {
  // The failure text is looked up before awaiting, so it does not depend on the navigator context
  // still being usable afterwards.
  const std::string failed = translated(navigator, "something_went_wrong");
  ProgressDialog progress(navigatorKey, /*dismissible=*/true);
  progress.show(translated(navigator, "processing"));
  bool answer = false;
  std::exception_ptr failure;
  try {
    toolkit::Future<bool> running = action();
    answer = co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  // The Future from hide() is not awaited; hide() removes the route before it returns, and its
  // result only tells whether closing failed.
  progress.hide();
  if (failure) {
    showScaffoldMessage(failed, {.bgcolor = kMessageErrorColor});
    std::rethrow_exception(failure);
  }
  co_return answer;
}

toolkit::Future<bool> answeredTrue(toolkit::Future<void> done) {
  co_await std::move(done);
  co_return true;
}

}  // namespace

toolkit::Task blockUserFlow(std::string userId, toolkit::RouteHandle closeOnNewBlock) {
  toolkit::BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) co_return;
  const std::string blocked = translated(*navigator, "user_has_been_blocked");
  const std::string already = translated(*navigator, "you_have_already_blocked_this_user");
  // The answer of blockUser tells whether the block is new; false means the block already existed.
  toolkit::Future<bool> blocking = underProgress(*navigator, [userId] {
    UserModel& model = UserModel::instance();
    return BlockedUsersApi(model.documents(), model).blockUser(userId);
  });
  const bool isNewBlock = co_await std::move(blocking);
  if (isNewBlock) {
    showScaffoldMessage(blocked, {.bgcolor = kMessageSuccessColor});
    // With the default empty handle this removes nothing.
    closeOnNewBlock.remove();
  } else {
    showScaffoldMessage(already, {.bgcolor = kMessageErrorColor});
  }
}

toolkit::Task unblockUserFlow(std::string userId) {
  toolkit::BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) co_return;
  const std::string unblocked = translated(*navigator, "user_has_been_unblocked");
  toolkit::Future<bool> unblocking = underProgress(*navigator, [userId] {
    UserModel& model = UserModel::instance();
    return answeredTrue(BlockedUsersApi(model.documents(), model).deleteBlockedUser(userId));
  });
  // A failure rethrown by underProgress ends the flow here, so the green message shows only after
  // the deletion completed.
  co_await std::move(unblocking);
  showScaffoldMessage(unblocked, {.bgcolor = kMessageSuccessColor});
}

toolkit::Task flagUserFlow(std::string userId, std::string reason) {
  toolkit::BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) co_return;
  const std::string thanks = translated(*navigator, "thank_you_the_profile_will_be_reviewed");
  toolkit::Future<bool> filing = underProgress(*navigator, [userId, reason] {
    return answeredTrue(UserModel::instance().flagUserProfile(userId, reason));
  });
  co_await std::move(filing);
  toolkit::debugLog("flagUserProfile() -> success");
  showScaffoldMessage(thanks, {.bgcolor = kMessageSuccessColor});
}

}  // namespace app
