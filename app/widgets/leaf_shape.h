#pragma once

// The corner shape of the app's cards and common dialogs: small corners on one diagonal, large
// ones on the other, so panels read as a leaf rather than a plain rounded box.

#include "toolkit/painting/geometry.h"

namespace app {

inline constexpr toolkit::BorderRadius kLeafCorners =
    toolkit::BorderRadius::only(/*topLeft=*/8, /*topRight=*/28, /*bottomLeft=*/28,
                                /*bottomRight=*/8);

}  // namespace app
