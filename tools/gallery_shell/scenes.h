// The gallery's scenes: an app in a given state, set up through its keys after the first frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/shell/app.h"

namespace gallery_shell {

struct Keys {
  toolkit::GlobalKey<toolkit::NavigatorState> navigator;
  toolkit::GlobalKey<toolkit::SnackBarMessengerState> messenger;
};

struct Scene {
  std::string name;
  toolkit::Size size{500, 760};
  // Runs once the app shows its home screen.
  std::function<void(const Keys&)> act;
};

std::vector<Scene> scenes();
// The app every scene starts from, with the themes of the product.
toolkit::WidgetPtr makeApp(const Keys& keys);

}  // namespace gallery_shell
