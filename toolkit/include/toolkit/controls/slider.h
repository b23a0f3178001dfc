// Sliders: Slider picks one value, RangeSlider a pair, between min and max, optionally snapped
// to `divisions` steps. Pressing moves the nearest thumb there; dragging moves it on; the
// arrow keys step it while focused. onChangeStart / onChanged / onChangeEnd bracket each
// interaction (a press and release without movement is one). While a thumb is held, its label
// (when given) shows in a bubble above it. Without onChanged the slider is disabled.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "toolkit/input/focus.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

struct SliderColors {
  std::optional<Color> activeColor{};    // track part up to the thumb, thumb; unset: primary
  std::optional<Color> inactiveColor{};  // the rest of the track
  std::optional<Color> thumbColor{};
};

class Slider final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    double value = 0;  // clamped into [min, max] for drawing
    double min = 0;
    double max = 1;
    std::optional<int> divisions{};  // unset: continuous
    std::string label{};
    std::function<void(double)> onChanged{};
    std::function<void(double)> onChangeStart{};
    std::function<void(double)> onChangeEnd{};
    SliderColors colors{};
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit Slider(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

struct RangeValues {
  double start = 0;
  double end = 0;
  bool operator==(const RangeValues&) const = default;
};

struct RangeLabels {
  std::string start{};
  std::string end{};
};

// The start thumb never passes the end thumb.
class RangeSlider final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    RangeValues values{};
    double min = 0;
    double max = 1;
    std::optional<int> divisions{};
    RangeLabels labels{};
    std::function<void(RangeValues)> onChanged{};
    std::function<void(RangeValues)> onChangeStart{};
    std::function<void(RangeValues)> onChangeEnd{};
    SliderColors colors{};
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit RangeSlider(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
