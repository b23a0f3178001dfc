// Buttons: filled (ElevatedButton), TextButton, OutlinedButton, each optionally with a leading
// icon, and IconButton. A button without onPressed is disabled: drawn in the disabled colours,
// not focusable, and a tap on it does nothing. Enabled buttons take focus from Tab and are
// pressed by Enter or Space. Unset style values come from the theme. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "toolkit/input/focus.h"
#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/rendering/decoration.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

// Everything a button's look can be told; unset members take the kind's default.
struct ButtonStyle {
  std::optional<Color> backgroundColor{};
  std::optional<Color> foregroundColor{};  // label and icon
  std::optional<Color> disabledBackgroundColor{};
  std::optional<Color> disabledForegroundColor{};
  std::optional<Color> overlayColor{};  // of the hover / press highlight
  std::optional<Color> shadowColor{};
  std::optional<double> elevation{};
  std::optional<BorderSide> side{};  // outline; width 0 for none
  std::optional<BorderRadius> borderRadius{};
  std::optional<EdgeInsets> padding{};
  std::optional<double> minHeight{};  // the button's height unless the label needs more
  std::optional<double> minWidth{};
  std::optional<TextStyleOverride> textStyle{};
  std::optional<double> iconSize{};
};

// What the three kinds of labelled button share.
struct ButtonProps {
  KeyPtr key{};
  std::function<void()> onPressed{};  // unset: disabled
  std::function<void()> onLongPress{};
  ButtonStyle style{};
  WidgetPtr icon{};   // shown before the label when set
  WidgetPtr child{};  // the label
  FocusNodePtr focusNode{};
  bool autofocus = false;
};

// A filled, slightly raised button: the primary colour with the on-primary label by default.
class ElevatedButton final : public StatelessWidget {
 public:
  using Props = ButtonProps;
  explicit ElevatedButton(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// A flat button: the label in the primary colour, no fill, no outline.
class TextButton final : public StatelessWidget {
 public:
  using Props = ButtonProps;
  explicit TextButton(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// A flat button with a thin outline.
class OutlinedButton final : public StatelessWidget {
 public:
  using Props = ButtonProps;
  explicit OutlinedButton(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// A round, borderless button holding an icon (or any widget) in a square of at least
// 2 * padding + iconSize (48 by default).
class IconButton final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr icon{};
    std::function<void()> onPressed{};  // unset: disabled
    double iconSize = 24;
    std::optional<Color> color{};          // unset: the surrounding icon colour
    std::optional<Color> disabledColor{};  // unset: on-surface at 38 %
    std::optional<Color> highlightColor{};
    EdgeInsets padding = EdgeInsets::all(12);
    std::optional<double> splashRadius{};  // unset: half the button's side
    std::optional<Color> backgroundColor{};
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit IconButton(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
