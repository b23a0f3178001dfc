#pragma once

// The corner shape of the own-profile panels (the profile card and the gallery's slots): small
// corners at the top left and bottom left, large ones on the right.

#include "toolkit/painting/geometry.h"

namespace app {

inline constexpr toolkit::BorderRadius kOwnProfileCorners =
    toolkit::BorderRadius::only(/*topLeft=*/8, /*topRight=*/28, /*bottomLeft=*/8,
                                /*bottomRight=*/28);

}  // namespace app
