#include "screens/talking_links.h"

#include "toolkit/foundation/debug_log.h"

namespace app::talking_links {

// The profile screen and the flag dialog are built on another branch; until they are joined
// here, the taps that open them only say so in the debug log.
void openProfile(const User& user, bool showLikeButtons, bool hideChatButton) {
  (void)showLikeButtons;
  (void)hideChatButton;
  toolkit::debugLog("openProfile: no profile screen wired for " + user.userId);
}

void openFlagUserDialog(const std::string& userId) {
  toolkit::debugLog("openFlagUserDialog: no flag dialog wired for " + userId);
}

std::optional<packages::os::ImagePicker> imagePicker() {
  return std::nullopt;
}

}  // namespace app::talking_links
