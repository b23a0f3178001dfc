// Sample screens of the controls, each a list of children for a ColumnApp: what the controls
// tests render and what the gallery shows, so that both look at the same widgets. Every builder
// returns fresh widgets; callbacks do nothing. Main thread only.
#pragma once

#include "toolkit/widgets/framework/widget.h"

namespace toolkit::control_samples {

// Value keys of the widgets a caller acts on (tap, hold, focus).
inline constexpr const char* kMenuKey = "menu";
inline constexpr const char* kSliderKey = "slider";
inline constexpr const char* kFocusedButtonKey = "focused";

// Elevated, text, outlined and icon buttons (enabled, disabled, with icons), a card with a list
// tile, a divider and a tinted tile.
WidgetList buttons();
// Switches, checkboxes, radios, radio tiles, sliders, progress indicators, avatars, badges and
// drop-down fields (one with an error).
WidgetList selection();
// A popup menu button at the right (key kMenuKey) with an initial value and a disabled entry.
WidgetList menu();
// A labelled slider (key kSliderKey) and two buttons, the first (key kFocusedButtonKey) next in
// Tab order after the slider: for holding the thumb and showing focus.
WidgetList held();

}  // namespace toolkit::control_samples
