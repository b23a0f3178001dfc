/*
 * Builds the placeholder as a card whose stack fills it with three layers, painted in this order:
 * a vertical wash, two rounded bars at the bottom-left and a shimmering sheen over both. Shape and
 * margin come from the props, so the placeholder can match the profile card it stands in for.
 */
#include "widgets/loading_card.h"

#include "toolkit/controls/card.h"
#include "toolkit/images/shimmer.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/pointer.h"
#include "toolkit/widgets/widgets/stack.h"

namespace app {

using namespace toolkit;

namespace {

// A bar with corners of radius 6, at the given size and colour, standing in for one line of text.
WidgetPtr bar(double width, double height, Color color) {
  return make<Container>({
      .decoration = BoxDecoration{.color = color, .borderRadius = BorderRadius::circular(6)},
      .width = width,
      .height = height,
  });
}

}  // namespace

LoadingCard::LoadingCard() : LoadingCard(Props{}) {}

WidgetPtr LoadingCard::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const ColorScheme& scheme = theme.colorScheme;
  // A light wash that is brightest at the bottom, where the text of a loaded card sits.
  auto wash =
      make<Container>({.decoration = BoxDecoration{
                           .gradient = BoxGradient{
                               .begin = Alignment::bottomCenter(),
                               .end = Alignment::topCenter(),
                               .colors = {Color(0xC8FFFFFF), Color(0x78C8C8C8), Color(0x50FFFFFF)},
                           }}});
  // Set 12 pixels from the left and bottom edges. The 110-by-12 bar stands for the name line, and
  // the 80-by-10 bar 8 pixels below it stands for the place line. The bars are surface-coloured at
  // 60% and 40% opacity.
  auto lines = make<Positioned>({
      .left = 12.0,
      .bottom = 12.0,
      .child = make<Column>({
          .mainAxisSize = MainAxisSize::min,
          .crossAxisAlignment = CrossAxisAlignment::start,
          .children = {bar(110, 12, scheme.surface.withOpacity(0.6)), make<SizedBox>({.height = 8}),
                       bar(80, 10, scheme.surface.withOpacity(0.4))},
      }),
  });
  // The sheen is translucent and lies over the wash and the lines, so both show through it.
  auto sheen = Positioned::fill(make<IgnorePointer>(
      {.child = make<Shimmer>({.baseColor = scheme.surfaceContainerHighest.withOpacity(0.3),
                               .highlightColor = scheme.primary.withOpacity(0.6),
                               .child = make<ColoredBox>({.color = colors::white})})}));
  // Clipping keeps the wash and the sheen inside the rounded corners of the card. The sheen is
  // wrapped in IgnorePointer, so it takes no taps.
  return make<Card>({
      .color = theme.cardColor,
      .borderRadius = props.shape,
      .margin = props.margin,
      .clip = true,
      .child = make<Stack>(
          {.fit = StackFit::expand, .children = {Positioned::fill(wash), lines, sheen}}),
  });
}

}  // namespace app
