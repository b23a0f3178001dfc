/*
 * Builds a card as a margin around a decorated box with a theme-default colour, rounded corners,
 * an elevation shadow and an optional border. Also builds horizontal and vertical dividers that
 * centre a thin coloured bar within a fixed extent.
 */
#include "toolkit/controls/card.h"

#include "toolkit/painting/shadow.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"

namespace toolkit {

WidgetPtr Card::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  BoxDecoration decoration{
      .color = props.color.value_or(theme.cardColor),
      .borderRadius = props.borderRadius,
      .boxShadow = elevationShadows(props.elevation, props.shadowColor.value_or(colors::black))};
  // A border appears only when a side is given with positive width.
  if (props.side && props.side->width > 0) {
    decoration.border = Border::all(props.side->color, props.side->width);
  }
  WidgetPtr content = props.child;
  // Clipping rounds the child's corners to match the decoration. It is skipped when there is no
  // child.
  if (props.clip && content) {
    content = make<ClipRRect>({.borderRadius = props.borderRadius, .child = content});
  }
  // The margin lies outside the decoration, so it adds space without background or shadow.
  return make<Padding>(
      {.padding = props.margin,
       .child = make<DecoratedBox>({.decoration = std::move(decoration), .child = content})});
}

WidgetPtr Divider::build(BuildContext& context) const {
  const Color color = props.color.value_or(Theme::of(context).dividerColor);
  // height is the space taken and thickness the drawn line, centred and inset by indent and
  // endIndent. For example, height 16 and thickness 1 leave 7.5 empty above and below.
  return make<SizedBox>(
      {.height = props.height,
       .child = make<Center>(
           {.child = make<Padding>(
                {.padding = EdgeInsets::only(props.indent, 0, props.endIndent, 0),
                 .child = make<SizedBox>({.width = kInfinity,
                                          .height = props.thickness,
                                          .child = make<ColoredBox>({.color = color})})})})});
}

// The vertical counterpart: width is the space taken and thickness the line's width, inset from
// top and bottom.
WidgetPtr VerticalDivider::build(BuildContext& context) const {
  const Color color = props.color.value_or(Theme::of(context).dividerColor);
  return make<SizedBox>(
      {.width = props.width,
       .child = make<Center>(
           {.child = make<Padding>(
                {.padding = EdgeInsets::only(0, props.indent, 0, props.endIndent),
                 .child = make<SizedBox>({.width = props.thickness,
                                          .height = kInfinity,
                                          .child = make<ColoredBox>({.color = color})})})})});
}

}  // namespace toolkit
