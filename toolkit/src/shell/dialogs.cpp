/*
 * Builds dialog boxes: Dialog is a padded, centred card at least 280 wide with the theme's card
 * colour and shadows for its elevation, and AlertDialog stacks an optional title, optional content
 * and a right-aligned row of actions into a column that it hands to a Dialog.
 */
#include "toolkit/shell/dialogs.h"

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

WidgetPtr Dialog::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  // Only the width has a minimum; clipping keeps the child inside the rounded corners.
  return make<Padding>({
      .padding = props.insetPadding,
      .child = make<Center>({
          .child = make<ConstrainedBox>({
              .constraints = {280, kInfinity, 0, kInfinity},
              .child = make<Container>({
                  .decoration =
                      BoxDecoration{.color = props.backgroundColor.value_or(theme.cardColor),
                                    .borderRadius = props.borderRadius,
                                    .boxShadow = elevationShadows(props.elevation)},
                  .clip = true,
                  .child = props.child,
              }),
          }),
      }),
  });
}

WidgetPtr AlertDialog::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  WidgetList column;
  if (props.title) {
    column.push_back(make<Padding>({
        .padding = props.titlePadding,
        .child =
            make<DefaultTextStyle>({.style = theme.textTheme.titleLarge, .child = props.title}),
    }));
  }
  if (props.content) {
    EdgeInsets padding = props.contentPadding;
    // Without a title the content takes the title's top padding, so the space above the first text
    // stays the same.
    if (!props.title) padding.top = props.titlePadding.top;
    // Flexible lets the content shrink when space is short, keeping the actions in view.
    column.push_back(make<Flexible>({
        .child = make<Padding>({
            .padding = padding,
            .child = make<DefaultTextStyle>(
                {.style = theme.textTheme.bodyLarge, .child = props.content}),
        }),
    }));
  }
  if (!props.actions.empty()) {
    column.push_back(make<Padding>({
        .padding = props.actionsPadding,
        .child = make<Row>(
            {.mainAxisAlignment = MainAxisAlignment::end, .spacing = 8, .children = props.actions}),
    }));
  }
  // IntrinsicWidth sizes the column to its widest child, and stretch gives every entry that width;
  // the minimum main size keeps it only as tall as its entries.
  Dialog::Props dialog{
      .backgroundColor = props.backgroundColor,
      .child = make<IntrinsicWidth>({.child = make<Column>({
                                         .mainAxisSize = MainAxisSize::min,
                                         .crossAxisAlignment = CrossAxisAlignment::stretch,
                                         .children = std::move(column),
                                     })})};
  // Dialog's own border radius applies unless the alert dialog sets one.
  if (props.borderRadius) dialog.borderRadius = *props.borderRadius;
  return make<Dialog>(std::move(dialog));
}

}  // namespace toolkit
