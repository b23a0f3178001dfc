/*
 * Builds the decoration around a text field's editing widget from an InputDecoration, with the
 * theme's decoration settings filling any unset values. Colours and border width follow the
 * enabled, error and focus state. A label rests inside an empty field or floats: on the outline's
 * top edge, or on its own line for other borders. Hint, prefix and suffix widgets, and icons are
 * placed around the child, and helper or error text goes below. Room for a floating label is
 * reserved whether or not it shows, so focus does not change the field's height.
 */
#include "toolkit/input/input_decorator.h"

#include <algorithm>

#include "input_border_box.h"
#include "toolkit/painting/paragraph.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/pointer.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

using input_detail::InputBorderBox;
using input_detail::InputBorderPaint;

constexpr double kFloatingLabelSize = 12;
constexpr double kIconBox = 48;
constexpr double kLabelGapPadding = 4;

// A dense outline gets 12 horizontal and 8 vertical padding. Unfilled underline and borderless
// fields get no horizontal padding, so the text lines up with the edge.
EdgeInsets defaultContentPadding(InputBorderStyle::Kind kind, bool dense, bool filled) {
  switch (kind) {
    case InputBorderStyle::Kind::outline:
      return dense ? EdgeInsets::symmetric(12, 8) : EdgeInsets::symmetric(12, 16);
    case InputBorderStyle::Kind::underline:
      return filled ? EdgeInsets::fromLTRB(12, dense ? 8 : 12, 12, dense ? 8 : 12)
                    : EdgeInsets::fromLTRB(0, dense ? 8 : 12, 0, dense ? 8 : 12);
    case InputBorderStyle::Kind::none:
      return filled ? EdgeInsets::symmetric(12, dense ? 8 : 12)
                    : EdgeInsets::symmetric(0, dense ? 8 : 12);
  }
  return {};
}

WidgetPtr text(std::string s, const TextStyle& style, int maxLines) {
  return make<Text>({.data = std::move(s),
                     .style = TextStyleOverride::from(style),
                     .softWrap = maxLines != 1,
                     .overflow = TextOverflow::ellipsis,
                     .maxLines = maxLines});
}

// Icons pick their colour up from the surrounding text style.
WidgetPtr iconBox(const WidgetPtr& icon, const TextStyle& base, Color color) {
  TextStyle s = base;
  s.color = color;
  return make<ConstrainedBox>({
      .constraints = BoxConstraints{kIconBox, kIconBox, kIconBox, kInfinity},
      .child = make<DefaultTextStyle>({.style = s, .child = make<Center>({.child = icon})}),
  });
}

}  // namespace

WidgetPtr InputDecorator::build(BuildContext& context) const {
  const ThemeData& theme = Theme::of(context);
  const InputDecorationTheme& dt = theme.inputDecorationTheme;
  const ColorScheme& cs = theme.colorScheme;
  const InputDecoration& d = props.decoration;
  // A disabled field never shows focus styling.
  const bool focused = props.isFocused && props.enabled;

  InputBorderStyle border = d.border.value_or(dt.border);
  const bool dense = d.isDense.value_or(dt.isDense);
  const bool filled = d.filled.value_or(dt.filled);
  const FloatingLabelBehavior floating = d.floatingLabelBehavior.value_or(dt.floatingLabelBehavior);
  const bool hasError = d.errorText.has_value();
  const bool outlined = border.kind == InputBorderStyle::Kind::outline;

  const TextStyle base = theme.textTheme.bodyLarge;
  const Color muted = cs.onSurface.withOpacity(props.enabled ? 0.6 : 0.38);
  Color borderColor = cs.onSurface.withOpacity(0.38);
  // Priority order: disabled, then error, then focus.
  if (!props.enabled)
    borderColor = cs.onSurface.withOpacity(0.12);
  else if (hasError)
    borderColor = cs.error;
  else if (focused)
    borderColor = cs.primary;
  // Focus raises the width to at least 2, so 1 becomes 2. An error without focus keeps the width
  // unchanged.
  if (focused || hasError) border.width = std::max(border.width, focused ? 2.0 : border.width);

  const bool hasLabel = d.labelText.has_value() && !d.labelText->empty();
  // With the never behaviour and text present, the label is neither floating nor inside, so it is
  // not shown at all.
  const bool labelFloats =
      hasLabel && (floating == FloatingLabelBehavior::always ||
                   (floating == FloatingLabelBehavior::automatic && (focused || !props.isEmpty)));
  const bool labelInside = hasLabel && !labelFloats && props.isEmpty;
  const Color labelColor = hasError ? cs.error : focused ? cs.primary : muted;

  TextStyle floatStyle = base;
  floatStyle.fontSize = kFloatingLabelSize;
  floatStyle.color = labelColor;
  if (d.labelStyle) {
    // A custom label style replaces the focus colour. Only the error colour and the 12-point size
    // are forced onto it.
    floatStyle = *d.labelStyle;
    floatStyle.fontSize = kFloatingLabelSize;
    if (hasError) floatStyle.color = cs.error;
  }
  TextStyle insideLabelStyle = d.labelStyle.value_or(base);
  insideLabelStyle.color = hasError ? cs.error : muted;
  TextStyle hintStyle = base;
  hintStyle.color = props.enabled ? theme.hintColor : theme.hintColor.withOpacity(0.38);
  // A custom hint style also replaces the dimming used when the field is disabled.
  if (d.hintStyle) hintStyle = *d.hintStyle;

  EdgeInsets pad = d.contentPadding.value_or(defaultContentPadding(border.kind, dense, filled));
  // An icon brings its own room, so padding on that side drops to 4 (outlined or filled) or 0,
  // unless explicit padding was given.
  if (d.prefixIcon && !d.contentPadding) pad.left = outlined || filled ? 4 : 0;
  if (d.suffixIcon && !d.contentPadding) pad.right = outlined || filled ? 4 : 0;

  // The editing surface with the hint (or the resting label) behind it.
  WidgetList layers{props.child};
  if (labelInside) {
    layers.push_back(make<IgnorePointer>({.child = text(*d.labelText, insideLabelStyle, 1)}));
  } else if (props.isEmpty && d.hintText && !d.hintText->empty()) {
    layers.push_back(
        make<IgnorePointer>({.child = text(*d.hintText, hintStyle, std::max(1, d.hintMaxLines))}));
  }
  WidgetPtr inner =
      make<Stack>({.alignment = Alignment::topLeft(), .clip = false, .children = layers});
  if (hasLabel && !outlined) {
    // The floating label's line is kept even while the label rests inside, so that the field
    // does not change height when it gains focus.
    ParagraphStyle ps;
    ps.style = floatStyle;
    // Measured with the floating style, so the reserved line matches the label's real height.
    const double lineHeight = Paragraph(*d.labelText, ps).height();
    inner = make<Column>({
        .mainAxisSize = MainAxisSize::min,
        .crossAxisAlignment = CrossAxisAlignment::stretch,
        .children = {make<SizedBox>(
                         {.height = lineHeight,
                          .child = labelFloats ? text(*d.labelText, floatStyle, 1) : nullptr}),
                     inner},
    });
  }
  WidgetList rowChildren;
  if (d.prefix) rowChildren.push_back(d.prefix);
  rowChildren.push_back(make<Expanded>({.child = inner}));
  if (d.suffix) rowChildren.push_back(d.suffix);
  WidgetPtr content = make<Padding>({
      .padding = pad,
      .child =
          make<Row>({.crossAxisAlignment = CrossAxisAlignment::center, .children = rowChildren}),
  });

  WidgetList outerRow;
  if (d.prefixIcon) outerRow.push_back(iconBox(d.prefixIcon, base, muted));
  outerRow.push_back(make<Expanded>({.child = content}));
  if (d.suffixIcon) outerRow.push_back(iconBox(d.suffixIcon, base, hasError ? cs.error : muted));

  std::optional<Color> fill;
  if (filled)
    fill = d.fillColor ? d.fillColor : dt.fillColor ? dt.fillColor : cs.surfaceContainerHighest;

  InputBorderPaint paint{.style = border, .color = borderColor, .fill = fill};
  double labelHeight = 0;
  if (hasLabel && outlined) {
    // Room for the label on the border is kept while it rests inside, so focus does not move
    // the field.
    ParagraphStyle ps;
    ps.style = floatStyle;
    Paragraph measure(*d.labelText, ps);
    labelHeight = measure.height();
    if (labelFloats) {
      // The gap starts at least 8 in, or at the corner radius if larger, and further right for
      // padding and a prefix icon. Padding 12, no icon and radius 4 give max(8, 8) = 8. Its width
      // is the label width plus 4 on each side.
      paint.gapStart = std::max(pad.left + (d.prefixIcon ? kIconBox : 0) - kLabelGapPadding,
                                std::max(8.0, border.radius));
      paint.gapWidth = measure.maxIntrinsicWidth() + 2 * kLabelGapPadding;
    }
  }
  WidgetPtr field = std::make_shared<InputBorderBox>(
      paint, make<Row>({.crossAxisAlignment = CrossAxisAlignment::center, .children = outerRow}));
  // The outline's label sits on its top edge, centred on the line. The tree keeps one shape
  // whatever shows, so that the editing state below survives an error or label appearing.
  const bool labelOnBorder = labelFloats && outlined;
  // Top padding of half the label height places the outline's top line through the label's middle.
  field = make<Stack>({
      .clip = false,
      .children =
          {
              make<Padding>({.padding = EdgeInsets::only(0, labelHeight / 2), .child = field}),
              labelOnBorder
                  ? WidgetPtr(make<Positioned>({
                        .left = paint.gapStart + kLabelGapPadding,
                        .top = 0,
                        .child = make<IgnorePointer>({.child = text(*d.labelText, floatStyle, 1)}),
                    }))
                  : WidgetPtr(SizedBox::shrink()),
          },
  });

  std::optional<std::string> below;
  TextStyle belowStyle = base;
  int belowLines = 1;
  if (hasError && !d.errorText->empty()) {
    // The decoration's error style wins, then the theme's. Without either, the base style is used
    // at size 12 and always in the error colour.
    belowStyle = d.errorStyle ? *d.errorStyle : dt.errorStyle ? *dt.errorStyle : base;
    if (!d.errorStyle && !dt.errorStyle) belowStyle.fontSize = 12;
    // A style that leaves the colour at its default means "the error colour".
    if (belowStyle.color == TextStyle{}.color || (!d.errorStyle && !dt.errorStyle)) {
      belowStyle.color = cs.error;
    }
    below = *d.errorText;
    // Error text gets at least one line; helper text is always limited to one.
    belowLines = std::max(1, d.errorMaxLines);
  } else if (d.helperText && !d.helperText->empty()) {
    belowStyle.fontSize = 12;
    belowStyle.color = muted;
    below = *d.helperText;
  }
  return make<Column>({
      .mainAxisSize = MainAxisSize::min,
      .crossAxisAlignment = CrossAxisAlignment::stretch,
      .children =
          {
              field,
              below ? WidgetPtr(make<Padding>({
                          .padding = EdgeInsets::fromLTRB(outlined || filled ? 12 : 0, 4, 0, 0),
                          .child = text(*below, belowStyle, belowLines),
                      }))
                    : WidgetPtr(SizedBox::shrink()),
          },
  });
}

}  // namespace toolkit
