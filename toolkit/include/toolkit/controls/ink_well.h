// InkWell: makes its child pressable, with a translucent highlight while hovered, focused or
// pressed (fading in and out on the loop's clock), a click cursor, and keyboard activation.
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "toolkit/async/clock.h"
#include "toolkit/input/focus.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

class InkWell final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    // Without onTap and onLongPress the well is disabled: no highlight, no focus, and taps
    // reach nothing here.
    std::function<void()> onTap{};
    std::function<void()> onLongPress{};
    // After the pointer went down on the well, before the gesture is decided.
    std::function<void()> onTapDown{};
    std::function<void(bool hovered)> onHover{};
    // Shape of the highlight: rounded rectangle, circle of the box, or a circle of `radius`
    // around the centre.
    BorderRadius borderRadius{};
    bool circle = false;
    std::optional<double> radius{};
    // The content colour the hover / focus / press layers are made from (unset: the text colour
    // around the well); highlightColor replaces the pressed layer entirely.
    std::optional<Color> overlayColor{};
    std::optional<Color> highlightColor{};
    Duration highlightDuration = std::chrono::milliseconds(200);
    FocusNodePtr focusNode{};
    bool autofocus = false;
    bool canRequestFocus = true;
    WidgetPtr child{};
  };
  explicit InkWell(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
