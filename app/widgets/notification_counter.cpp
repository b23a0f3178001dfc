/*
 * Overlays the count on the icon with a stack that does not clip. The red circle sits 8 pixels
 * above the icon's top edge and 10 pixels past its right edge, outside the icon's bounds.
 */
#include "widgets/notification_counter.h"

#include <string>

#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

namespace {
constexpr Color kCounterRed{0xFFF44336};
}  // namespace

WidgetPtr NotificationCounter::build(BuildContext&) const {
  // Without clip set to false, the badge would be cut off where it leaves the icon. The 21-pixel
  // minimum size and 3-pixel padding keep a short count in a circle. The text is std::to_string of
  // the count.
  return make<Stack>({
      .clip = false,
      .children =
          {
              props.icon,
              make<Positioned>({
                  .top = -8,
                  .right = -10,
                  .child = make<Container>({
                      .padding = EdgeInsets::all(3),
                      .decoration = BoxDecoration{.color = kCounterRed, .shape = BoxShape::circle},
                      .constraints = BoxConstraints{.minWidth = 21, .minHeight = 21},
                      .child = make<Center>({
                          .child = make<Text>({.data = std::to_string(props.count),
                                               .style = {.fontSize = 15, .color = colors::white},
                                               .textAlign = TextAlign::center}),
                      }),
                  }),
              }),
          },
  });
}

}  // namespace app
