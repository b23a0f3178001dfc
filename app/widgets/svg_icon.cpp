/*
 * Turns app icon names into bundled SVG paths, and draws an SvgImage tinted with the caller's
 * colour or a theme-derived default.
 */
#include "widgets/svg_icon.h"

#include "toolkit/images/svg_image.h"
#include "toolkit/shell/theme.h"

namespace app {

using namespace toolkit;

// Plain concatenation that checks nothing: "heart_icon" becomes "assets/icons/heart_icon.svg".
std::string SvgIcon::pathOf(const std::string& iconName) {
  return "assets/icons/" + iconName + ".svg";
}

Color SvgIcon::defaultColor(BuildContext& context) {
  return Theme::of(context).colorScheme.onSurface.withOpacity(0.6);
}

WidgetPtr SvgIcon::build(BuildContext& context) const {
  return make<SvgImage>({.assetPath = props.assetPath,
                         .width = props.width,
                         .height = props.height,
                         .color = props.color.value_or(defaultColor(context))});
}

}  // namespace app
