/*
 * Lays out a list row: an optional leading widget, a column of title and subtitle, and an optional
 * trailing widget. Text and icon colours come from the theme, and an InkWell around the content
 * handles taps. The selected flag switches colours to the primary colour and may swap in a
 * selected background. Disabling dims all colours and removes the tap handlers.
 */
#include "toolkit/controls/list_tile.h"

#include "toolkit/controls/icons.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

WidgetPtr ListTile::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const ColorScheme& scheme = theme.colorScheme;
  const bool on = props.enabled;

  Color textColor = props.textColor.value_or(scheme.onSurface);
  Color iconColor = props.iconColor.value_or(scheme.onSurface.withOpacity(0.7));
  // Selection overrides both custom colours before dimming, so a selected disabled tile shows the
  // primary colour at 0.38.
  if (props.selected) textColor = iconColor = scheme.primary;
  if (!on) {
    // Sets the opacity rather than scaling it, so the icon default of 0.7 also ends at 0.38.
    textColor = textColor.withOpacity(0.38);
    iconColor = iconColor.withOpacity(0.38);
  }

  TextStyle titleStyle = theme.textTheme.bodyLarge;
  titleStyle.color = textColor;
  if (props.dense) titleStyle.fontSize = 13;
  TextStyle subtitleStyle = theme.textTheme.bodyMedium;
  // Unselected subtitles get 70% of the title's opacity: 0.7 normally, or about 0.27 when
  // disabled.
  subtitleStyle.color =
      props.selected ? textColor : textColor.withOpacity(textColor.opacity() * 0.7);
  if (props.dense) subtitleStyle.fontSize = 12;

  WidgetList texts;
  if (props.title) {
    texts.push_back(make<DefaultTextStyle>({.style = titleStyle, .child = props.title}));
  }
  if (props.subtitle) {
    texts.push_back(make<DefaultTextStyle>({.style = subtitleStyle, .child = props.subtitle}));
  }
  // Leading and trailing widgets inherit the icon colour and the subtitle text style.
  const auto iconScope = [&](WidgetPtr w) {
    return make<IconTheme>(
        {.data = {.color = iconColor},
         .child = make<DefaultTextStyle>({.style = subtitleStyle, .child = std::move(w)})});
  };

  WidgetList row;
  if (props.leading) {
    row.push_back(iconScope(props.leading));
    row.push_back(make<SizedBox>({.width = props.horizontalTitleGap}));
  }
  row.push_back(
      make<Expanded>({.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                             .crossAxisAlignment = CrossAxisAlignment::start,
                                             .spacing = 2,
                                             .children = std::move(texts)})}));
  if (props.trailing) {
    row.push_back(make<SizedBox>({.width = props.horizontalTitleGap}));
    row.push_back(iconScope(props.trailing));
  }

  // For example, a dense tile with a subtitle but not three lines gets 72 − 8 = 64.
  double minHeight = props.isThreeLine ? 88 : props.subtitle ? 72 : 56;
  if (props.dense) minHeight -= 8;
  // Three-line tiles align leading and trailing to the top, and other tiles centre them. The
  // default padding is 16 horizontally and 8 vertically.
  WidgetPtr content = make<ConstrainedBox>(
      {.constraints = {.minHeight = minHeight},
       .child =
           make<Padding>({.padding = props.contentPadding.value_or(EdgeInsets::symmetric(16, 8)),
                          .child = make<Row>(
                              {.crossAxisAlignment = props.isThreeLine ? CrossAxisAlignment::start
                                                                       : CrossAxisAlignment::center,
                               .children = std::move(row)})})});
  // Disabled tiles pass no callbacks, which makes the InkWell inactive.
  content = make<InkWell>({.onTap = on ? props.onTap : nullptr,
                           .onLongPress = on ? props.onLongPress : nullptr,
                           .overlayColor = scheme.onSurface,
                           .focusNode = props.focusNode,
                           .autofocus = props.autofocus,
                           .child = content});
  std::optional<Color> background = props.tileColor;
  if (props.selected && props.selectedTileColor) background = props.selectedTileColor;
  // The background wraps the InkWell, so the ink overlay paints on top of it.
  if (background) content = make<ColoredBox>({.color = *background, .child = content});
  return content;
}

}  // namespace toolkit
