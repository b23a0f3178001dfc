#include "screens/talking_links.h"

#include "app_root.h"
#include "dialogs/flag_user_dialog.h"
#include "helpers/app_helper.h"
#include "screens/profile_screen.h"
#include "toolkit/async/error.h"

namespace app::talking_links {

void openProfile(const User& user, bool showLikeButtons, bool hideChatButton) {
  if (toolkit::NavigatorState* navigator = navigatorKey.currentState())
    (void)navigator->push(ProfileScreen::route(user, showLikeButtons, hideChatButton));
}

void openFlagUserDialog(const std::string& userId) {
  (void)FlagUserDialog::show(userId);
}

std::optional<packages::os::ImagePicker> imagePicker() {
  // The same picker the sign-up uses; none when the platform bound none (tests without it).
  try {
    return AppHelper::imagePicker();
  } catch (const toolkit::Error& error) {
    if (error.kind() != toolkit::ErrorKind::uninitialised) throw;
    return std::nullopt;
  }
}

}  // namespace app::talking_links
