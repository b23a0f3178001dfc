#pragma once

// The administrator's two actions on a user, run after their confirmation: hide the account
// from everybody, and clear every image the user shows (profile photo, gallery, images sent in
// one-to-one chats). They write straight to the document database and the file storage of the
// bound UserModel. All texts are fixed English. Main thread only.

#include <memory>
#include <string>

#include "models/user.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/shell/navigator.h"

namespace app {

// The green messages that end the two actions.
inline constexpr const char* kAdminBlockedMessage = "User has been blocked.";
inline constexpr const char* kAdminClearedMessage = "All user images have been cleared.";

// Sets "user_status" to "blocked". Completes when stored; fails with the write's error.
toolkit::Future<void> blockUserAccount(std::string userId);

// Deletes the gallery files (in slot order), then the profile photo file, then rewrites every
// image message `user` sent in both copies of each of the user's chats to the removal text
// (deleting each image file once, from the user's own copy; the rewrites are started, not
// waited for), and finally empties the photo link and the gallery of the user document. A file
// already gone counts as deleted; an empty or default photo link is skipped. Fails at the first
// step that fails; the steps before it stay done.
toolkit::Future<void> clearUserImages(User user);

// The flows of the two confirmations' positive buttons: run the action once (a second press
// while it runs is ignored through `running`), then close `confirmation` and show the green
// message. A failure closes `confirmation`, shows the red "something went wrong" text and goes
// on to the loop's uncaught-error handler.
toolkit::Task adminBlockFlow(std::string userId, toolkit::RouteHandle confirmation,
                             std::shared_ptr<bool> running);
toolkit::Task adminClearImagesFlow(User user, toolkit::RouteHandle confirmation,
                                   std::shared_ptr<bool> running);

}  // namespace app
