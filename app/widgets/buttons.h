#pragma once

// The app's two button shapes: the wide primary action button and a filled circle around any
// child.

#include <functional>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

// A raised primary-coloured button 45 high across the whole width, with a white label.
class DefaultButton final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::WidgetPtr label{};         // usually a Text; shown in white
    std::function<void()> onPressed{};  // unset: the button is disabled
  };
  explicit DefaultButton(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

// A circle of `fill` holding `child` with `padding` on every side; a tap inside the circle runs
// `onTap`.
toolkit::WidgetPtr cicleButton(toolkit::Color fill, toolkit::WidgetPtr child,
                               std::function<void()> onTap, double padding);

}  // namespace app
