// The gallery's scenes: an app in a given state, set up through its keys after the first frame.
#pragma once

#include <vector>

#include "gallery_harness.h"
#include "toolkit/shell/app.h"

namespace gallery_shell {

struct Keys {
  toolkit::GlobalKey<toolkit::NavigatorState> navigator;
  toolkit::GlobalKey<toolkit::SnackBarMessengerState> messenger;
};

std::vector<gallery_common::Scene> scenes();
// The app every scene starts from, with the themes of the product.
toolkit::WidgetPtr makeApp(const Keys& keys);

}  // namespace gallery_shell
