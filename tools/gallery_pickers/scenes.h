// The gallery's scenes: the app with a picker open, set up through the navigator key after the
// first frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/headless/headless_engine.h"
#include "toolkit/shell/app.h"

namespace gallery_pickers {

struct Scene {
  std::string name;
  toolkit::Size size{500, 760};
  std::vector<toolkit::Locale> locales{{"en", "US"}};
  // Runs once the app shows its home screen.
  std::function<void(const toolkit::GlobalKey<toolkit::NavigatorState>&)> act;
  // Typed into the focused field after `act` settled; empty: nothing.
  std::string typed;
};

std::vector<Scene> scenes();
// The app every scene starts from, with the product's themes and the pickers' localisations.
toolkit::WidgetPtr makeApp(const toolkit::GlobalKey<toolkit::NavigatorState>& navigator);

}  // namespace gallery_pickers
