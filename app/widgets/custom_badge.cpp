/*
 * Builds the badge as a pill with padding 6 and radius 15, in the theme's primary colour, around a
 * row that shrinks to its contents. The white text follows the icon when one is given.
 */
#include "widgets/custom_badge.h"

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace app {

using namespace toolkit;

WidgetPtr CustomBadge::build(BuildContext& context) const {
  WidgetList row;
  // With no icon the row holds the text alone, so no 5-pixel gap is left in front of it.
  if (props.icon) {
    row.push_back(props.icon);
    row.push_back(make<SizedBox>({.width = 5}));
  }
  row.push_back(make<Text>({.data = props.text, .style = {.color = colors::white}}));
  return make<Container>({
      .padding = EdgeInsets::all(6),
      .decoration = BoxDecoration{.color = Theme::of(context).colorScheme.primary,
                                  .borderRadius = BorderRadius::circular(15)},
      .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(row)}),
  });
}

}  // namespace app
