/*
 * Builds the app's two button shapes from toolkit pieces: DefaultButton sizes a themed
 * ElevatedButton to the full width, and cicleButton wraps a padded circular container in a gesture
 * detector. Neither keeps state; each call builds a fresh tree.
 */
#include "widgets/buttons.h"

#include "toolkit/controls/buttons.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"

namespace app {

using namespace toolkit;

WidgetPtr DefaultButton::build(BuildContext& context) const {
  // Infinite width makes the box as wide as the parent allows, and the fixed height of 45 is
  // repeated as the button's minimum height.
  return make<SizedBox>({
      .width = kInfinity,
      .height = 45,
      .child = make<ElevatedButton>({
          .onPressed = props.onPressed,
          .style = {.backgroundColor = Theme::of(context).colorScheme.primary,
                    .foregroundColor = colors::white,
                    .borderRadius = BorderRadius::circular(28),
                    .minHeight = 45},
          .child = props.label,
      }),
  });
}

WidgetPtr cicleButton(Color fill, WidgetPtr child, std::function<void()> onTap, double padding) {
  // The circle comes from the container's decoration, so its size follows the child plus the
  // padding on each side; a 24 by 24 icon with padding 8 gives a 40-wide circle.
  return make<GestureDetector>({
      .onTap = std::move(onTap),
      .child = make<Container>({
          .padding = EdgeInsets::all(padding),
          .decoration = BoxDecoration{.color = fill, .shape = BoxShape::circle},
          .child = std::move(child),
      }),
  });
}

}  // namespace app
