// The gallery's scenes: the app with a picker open, set up through the navigator key after the
// first frame.
#pragma once

#include <vector>

#include "gallery_harness.h"
#include "toolkit/shell/app.h"

namespace gallery_pickers {

std::vector<gallery_common::Scene> scenes();
// The app every scene starts from, with the product's themes and the pickers' localisations.
toolkit::WidgetPtr makeApp(const toolkit::GlobalKey<toolkit::NavigatorState>& navigator);

}  // namespace gallery_pickers
