// Where a gesture on a finder's match lands, and whether it would reach the match: the check
// WidgetTester and the test driver both make before they act on a widget.
#pragma once

#include <optional>
#include <string>

#include "toolkit/driving/finder.h"
#include "toolkit/widgets/binding.h"

namespace toolkit {

struct HitTarget {
  Offset position;                     // the centre of the match, logical window coordinates
  std::optional<std::string> problem;  // why a gesture there would miss it; none when it hits
};

// The centre of the single match of `finder` in `binding`'s tree, checked against the window
// size and the binding's hit test. Throws std::logic_error (from the finder) when there is no
// single laid-out match. `action` names the gesture in the problem text ("tap").
HitTarget hitTarget(WidgetsBinding& binding, const Finder& finder, const char* action);

}  // namespace toolkit
