#pragma once

#include <functional>

namespace app {

// Reports an answer of yes or no to the screen that asked (true: liked / disliked / matched).
struct OutcomeCallback {
  std::function<void(bool)> onOutcome;
};

}  // namespace app
