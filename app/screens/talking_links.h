#pragma once

// Where the chat screens open screens of the profile side of the app: the profile of a user and
// the flag dialog. Defined once, in talking_links.cpp. Main thread only.

#include <optional>
#include <string>

#include "models/user.h"
#include "packages/os/image_picker.h"

namespace app::talking_links {

// Pushes the profile of `user` on the app's navigator.
void openProfile(const User& user, bool showLikeButtons, bool hideChatButton);

// Opens the dialog in which the signed-in user flags `userId`, on the app's navigator.
void openFlagUserDialog(const std::string& userId);

// The image picker the app bound at start (AppHelper), which the screens hand to the image
// source sheet; nothing while none is bound.
std::optional<packages::os::ImagePicker> imagePicker();

}  // namespace app::talking_links
