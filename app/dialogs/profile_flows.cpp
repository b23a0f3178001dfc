#include "dialogs/profile_flows.h"

#include <exception>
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

// The texts of one flow, read once from the navigator's table before anything is awaited.
struct FlowTexts {
  std::string processing;
  std::string failed;
};

FlowTexts flowTexts(toolkit::BuildContext& navigator) {
  const AppLocalizations& strings = AppLocalizations::of(navigator);
  return {strings.translate("processing"), strings.translate("something_went_wrong")};
}

std::string translated(toolkit::BuildContext& navigator, const char* key) {
  return AppLocalizations::of(navigator).translate(key);
}

void showFailure(ProgressDialog& progress, const FlowTexts& texts) {
  progress.hide();
  showScaffoldMessage(texts.failed, {.bgcolor = kMessageErrorColor});
}

}  // namespace

toolkit::Task blockUserFlow(std::string userId, toolkit::RouteHandle closeOnNewBlock) {
  toolkit::BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) co_return;
  const FlowTexts texts = flowTexts(*navigator);
  const std::string blocked = translated(*navigator, "user_has_been_blocked");
  const std::string already = translated(*navigator, "you_have_already_blocked_this_user");
  ProgressDialog progress(navigatorKey, /*dismissible=*/true);
  progress.show(texts.processing);

  UserModel& model = UserModel::instance();
  BlockedUsersApi blocks(model.documents(), model);
  bool isNewBlock = false;
  std::exception_ptr failure;
  try {
    isNewBlock = co_await blocks.blockUser(userId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    showFailure(progress, texts);
    std::rethrow_exception(failure);
  }
  progress.hide();
  if (isNewBlock) {
    showScaffoldMessage(blocked, {.bgcolor = kMessageSuccessColor});
    closeOnNewBlock.remove();
  } else {
    showScaffoldMessage(already, {.bgcolor = kMessageErrorColor});
  }
}

toolkit::Task unblockUserFlow(std::string userId) {
  toolkit::BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) co_return;
  const FlowTexts texts = flowTexts(*navigator);
  const std::string unblocked = translated(*navigator, "user_has_been_unblocked");
  ProgressDialog progress(navigatorKey, /*dismissible=*/true);
  progress.show(texts.processing);

  UserModel& model = UserModel::instance();
  BlockedUsersApi blocks(model.documents(), model);
  std::exception_ptr failure;
  try {
    co_await blocks.deleteBlockedUser(userId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    showFailure(progress, texts);
    std::rethrow_exception(failure);
  }
  progress.hide();
  showScaffoldMessage(unblocked, {.bgcolor = kMessageSuccessColor});
}

toolkit::Task flagUserFlow(std::string userId, std::string reason) {
  toolkit::BuildContext* navigator = navigatorKey.currentContext();
  if (navigator == nullptr) co_return;
  const FlowTexts texts = flowTexts(*navigator);
  const std::string thanks = translated(*navigator, "thank_you_the_profile_will_be_reviewed");
  ProgressDialog progress(navigatorKey, /*dismissible=*/true);
  progress.show(texts.processing);

  std::exception_ptr failure;
  try {
    co_await UserModel::instance().flagUserProfile(userId, reason);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    showFailure(progress, texts);
    std::rethrow_exception(failure);
  }
  progress.hide();
  toolkit::debugLog("flagUserProfile() -> success");
  showScaffoldMessage(thanks, {.bgcolor = kMessageSuccessColor});
}

}  // namespace app
