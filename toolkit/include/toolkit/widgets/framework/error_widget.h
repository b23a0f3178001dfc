// What the framework shows in place of a widget whose build failed.
#pragma once

#include <string>

#include "toolkit/widgets/framework/widget.h"

namespace toolkit {

// A red box with the error text; fills the space its parent allows.
WidgetPtr makeErrorWidget(std::string message);

}  // namespace toolkit
