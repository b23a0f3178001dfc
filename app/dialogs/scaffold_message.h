#pragma once

// Short notices at the bottom of the window through the app-wide snack-bar messenger, so that
// no screen context is needed and a notice outlives a change of screen.

#include <optional>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/painting/color.h"

namespace app {

// The background of plain notices (the app's primary blue).
inline constexpr toolkit::Color kMessageDefaultColor{0xFF2884DF};
// Backgrounds the screens use for refusals and failures, successes and rate limits.
inline constexpr toolkit::Color kMessageErrorColor{0xFFF44336};
inline constexpr toolkit::Color kMessageSuccessColor{0xFF4CAF50};
inline constexpr toolkit::Color kMessageWarningColor{0xFFFF9800};

struct ScaffoldMessageOptions {
  std::optional<toolkit::Color> bgcolor{};      // unset: kMessageDefaultColor
  std::optional<toolkit::Duration> duration{};  // unset: 5 seconds
};

// Queues `text` (size 18, no action) behind the messages already showing or waiting. Does
// nothing when the app's messenger is not mounted (before the root is built). Main thread only.
void showScaffoldMessage(std::string text, ScaffoldMessageOptions options = {});

}  // namespace app
