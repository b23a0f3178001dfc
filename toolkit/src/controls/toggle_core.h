// The moving part shared by switches, checkboxes and radios: a painted box whose painter gets
// a progress t in [0, 1] that runs towards the control's current value, inside an ink well.
#pragma once

#include <functional>
#include <optional>

#include "toolkit/input/focus.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit::controls_detail {

class AnimatedToggle final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    double target = 0;  // 0 off, 1 on
    Size size{};
    std::function<void(Canvas&, Size, double t)> painter{};
    std::function<void()> onTap{};  // unset: no ink well (disabled, or a row handles presses)
    std::optional<double> inkRadius{};
    Color overlayColor = colors::black;
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit AnimatedToggle(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit::controls_detail
