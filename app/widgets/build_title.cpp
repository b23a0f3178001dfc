/*
 * Lays out the title row. The SVG icon's path comes from SvgIcon::pathOf applied to the icon name
 * and is drawn 30 by 30, followed by the semibold text at size 18. Both take the theme's primary
 * colour, read at each build.
 */
#include "widgets/build_title.h"

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

WidgetPtr BuildTitle::build(BuildContext& context) const {
  const Color primary = Theme::of(context).colorScheme.primary;
  return make<Row>(
      {.children = {
           make<SvgIcon>({.assetPath = SvgIcon::pathOf(props.iconName),
                          .width = 30,
                          .height = 30,
                          .color = primary}),
           make<Text>(
               {.data = props.text,
                .style = {.fontSize = 18, .weight = FontWeight::semiBold, .color = primary}}),
       }});
}

}  // namespace app
