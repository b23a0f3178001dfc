/*
 * Builds the empty state as a column that shrinks to its contents and is centred in the space
 * given. It holds a 100-by-100 SVG, taken from the icon name and tinted in the theme's primary
 * colour, above the text at size 18. Each line of the text is centred.
 */
#include "widgets/no_data.h"

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

WidgetPtr NoData::build(BuildContext& context) const {
  // The column's minimal main size lets Center put the icon and text together in the middle,
  // rather than stretching them apart.
  return make<Center>({.child = make<Column>({
                           .mainAxisSize = MainAxisSize::min,
                           .children =
                               {
                                   make<SvgIcon>({.assetPath = SvgIcon::pathOf(props.iconName),
                                                  .width = 100,
                                                  .height = 100,
                                                  .color = Theme::of(context).colorScheme.primary}),
                                   make<Text>({.data = props.text,
                                               .style = {.fontSize = 18},
                                               .textAlign = TextAlign::center}),
                               },
                       })});
}

}  // namespace app
