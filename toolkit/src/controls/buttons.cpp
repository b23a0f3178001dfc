/*
 * Builds three themed button kinds and an icon button out of widget layers. resolve starts from
 * each kind's theme defaults, applies ButtonStyle overrides, then swaps colours and elevation for
 * a disabled button. buildButton then wraps the content row in icon and text defaults, padding, a
 * minimum size, an ink well, a rounded clip and a decorated box with background, border and
 * shadow, innermost first. IconButton sizes a square from icon size plus padding and uses a
 * circular ink.
 */
#include "toolkit/controls/buttons.h"

#include "toolkit/controls/icons.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/painting/shadow.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"

namespace toolkit {

namespace {

enum class Kind { elevated, text, outlined };

// The kind's look under the theme, for enabled or disabled buttons.
struct Resolved {
  Color background = colors::transparent;
  Color foreground = colors::black;
  Color overlay = colors::black;
  Color shadow = colors::black;
  double elevation = 0;
  BorderSide side = BorderSide::none();
  BorderRadius radius = BorderRadius::circular(20);
  EdgeInsets padding{};
  double minHeight = 40;
  double minWidth = 64;
  double iconSize = 18;
  TextStyle text{};
};

Resolved resolve(BuildContext& context, Kind kind, const ButtonProps& p) {
  const ThemeData& theme = Theme::of(context);
  const ColorScheme& scheme = theme.colorScheme;
  const ButtonStyle& s = p.style;
  // A button counts as enabled when either a tap or a long-press callback is set.
  const bool enabled = bool(p.onPressed) || bool(p.onLongPress);
  const bool hasIcon = p.icon != nullptr;

  Resolved r;
  switch (kind) {
    case Kind::elevated:
      r.background = scheme.primary;
      r.foreground = scheme.onPrimary;
      r.elevation = 2;
      // With a leading icon, the start side is tighter than the end side.
      r.padding = hasIcon ? EdgeInsets::fromLTRB(16, 0, 24, 0) : EdgeInsets::symmetric(24, 0);
      break;
    case Kind::text:
      r.foreground = scheme.primary;
      r.padding = hasIcon ? EdgeInsets::fromLTRB(12, 0, 16, 0) : EdgeInsets::symmetric(12, 0);
      break;
    case Kind::outlined:
      r.foreground = scheme.primary;
      r.side = BorderSide{scheme.onSurface.withOpacity(0.38), 1};
      r.padding = hasIcon ? EdgeInsets::fromLTRB(16, 0, 24, 0) : EdgeInsets::symmetric(24, 0);
      break;
  }
  // Style overrides first shape the enabled look. The disabled step below may then replace parts
  // of it.
  if (s.backgroundColor) r.background = *s.backgroundColor;
  if (s.foregroundColor) r.foreground = *s.foregroundColor;
  if (s.elevation) r.elevation = *s.elevation;
  if (s.side) r.side = *s.side;
  if (!enabled) {
    // A disabled foreground always comes from disabledForegroundColor or faded onSurface. Text and
    // outlined buttons keep their background unless disabledBackgroundColor is set, while elevated
    // buttons always change theirs.
    r.foreground = s.disabledForegroundColor.value_or(scheme.onSurface.withOpacity(0.38));
    if (kind == Kind::elevated) {
      r.background = s.disabledBackgroundColor.value_or(scheme.onSurface.withOpacity(0.12));
    } else if (s.disabledBackgroundColor) {
      r.background = *s.disabledBackgroundColor;
    }
    // Only the default outline fades when disabled. A side given in the style keeps its colour.
    if (kind == Kind::outlined && !s.side) r.side.color = scheme.onSurface.withOpacity(0.12);
    r.elevation = 0;
  }
  // Taken after the disabled step, so the ripple defaults to the final foreground colour.
  r.overlay = s.overlayColor.value_or(r.foreground);
  if (s.shadowColor) r.shadow = *s.shadowColor;
  if (s.borderRadius) r.radius = *s.borderRadius;
  if (s.padding) r.padding = *s.padding;
  if (s.minHeight) r.minHeight = *s.minHeight;
  if (s.minWidth) r.minWidth = *s.minWidth;
  if (s.iconSize) r.iconSize = *s.iconSize;
  // Label text starts from the theme's labelLarge in the foreground colour. textStyle changes only
  // the fields it sets.
  TextStyle text = theme.textTheme.labelLarge;
  text.color = r.foreground;
  r.text = s.textStyle ? s.textStyle->applyTo(text) : text;
  return r;
}

WidgetPtr buildButton(BuildContext& context, Kind kind, const ButtonProps& p) {
  const Resolved r = resolve(context, kind, p);

  WidgetList row;
  if (p.icon) row.push_back(p.icon);
  // Flexible lets a long label shrink, so the one-line ellipsis below applies instead of an
  // overflow.
  if (p.child) row.push_back(make<Flexible>({.child = p.child}));
  WidgetPtr content = make<Row>({.mainAxisSize = MainAxisSize::min, .spacing = 8, .children = row});
  // Icons and text inside the child take the resolved colour and size from these inherited
  // defaults.
  content = make<IconTheme>({.data = {.color = r.foreground, .size = r.iconSize},
                             .child = make<DefaultTextStyle>({.style = r.text,
                                                              .softWrap = false,
                                                              .overflow = TextOverflow::ellipsis,
                                                              .maxLines = 1,
                                                              .child = content})});
  // Factors of 1 make Center hug the content instead of filling the constraints.
  content = make<Padding>(
      {.padding = r.padding,
       .child = make<Center>({.widthFactor = 1.0, .heightFactor = 1.0, .child = content})});
  content = make<ConstrainedBox>(
      {.constraints = {.minWidth = r.minWidth, .minHeight = r.minHeight}, .child = content});
  content = make<InkWell>({.onTap = p.onPressed,
                           .onLongPress = p.onLongPress,
                           .borderRadius = r.radius,
                           .overlayColor = r.overlay,
                           .focusNode = p.focusNode,
                           .autofocus = p.autofocus,
                           .child = content});
  // The clip keeps the ripple inside the rounded shape. The decoration sits outside it, so its
  // shadow is not clipped.
  content = make<ClipRRect>({.borderRadius = r.radius, .child = content});
  BoxDecoration decoration{.color = r.background, .borderRadius = r.radius};
  // A zero-width side draws no border.
  if (r.side.width > 0) decoration.border = Border::all(r.side.color, r.side.width);
  decoration.boxShadow = elevationShadows(r.elevation, r.shadow);
  return make<DecoratedBox>({.decoration = std::move(decoration), .child = content});
}

}  // namespace

WidgetPtr ElevatedButton::build(BuildContext& context) const {
  return buildButton(context, Kind::elevated, props);
}

WidgetPtr TextButton::build(BuildContext& context) const {
  return buildButton(context, Kind::text, props);
}

WidgetPtr OutlinedButton::build(BuildContext& context) const {
  return buildButton(context, Kind::outlined, props);
}

WidgetPtr IconButton::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  // Only onPressed enables an icon button.
  const bool enabled = bool(props.onPressed);
  const Color color =
      enabled ? props.color.value_or(*IconTheme::of(context).color)
              : props.disabledColor.value_or(theme.colorScheme.onSurface.withOpacity(0.38));
  // Example: icon size 24 with padding 8 on each side gives a minimum square of 40.
  const double side = props.iconSize + props.padding.horizontal();
  WidgetPtr content = make<Padding>(
      {.padding = props.padding,
       .child = make<SizedBox>(
           {.width = props.iconSize,
            .height = props.iconSize,
            .child = make<IconTheme>({.data = {.color = color, .size = props.iconSize},
                                      .child = make<Center>({.child = props.icon})})})});
  content = make<InkWell>({.onTap = props.onPressed,
                           .circle = true,
                           .radius = props.splashRadius,
                           .overlayColor = color,
                           .highlightColor = props.highlightColor,
                           .focusNode = props.focusNode,
                           .autofocus = props.autofocus,
                           .child = content});
  // The background circle sits outside the ink, so the ripple draws over it.
  if (props.backgroundColor) {
    content = make<DecoratedBox>(
        {.decoration = {.color = *props.backgroundColor, .shape = BoxShape::circle},
         .child = content});
  }
  return make<ConstrainedBox>(
      {.constraints = {.minWidth = side, .minHeight = side}, .child = content});
}

}  // namespace toolkit
