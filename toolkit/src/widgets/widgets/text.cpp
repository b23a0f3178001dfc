/*
 * TextStyleOverride holds optional style fields that applyTo lays over a base style.
 * DefaultTextStyle is an inherited widget whose of() returns the nearest ancestor's props or a
 * default-constructed fallback. Text::build lays its own override over the inherited style. It
 * then turns its data and spans into runs, each span laid over the text's style, and returns a
 * RichText whose unset options come from the default. RichText copies the runs and options into a
 * RenderParagraph config.
 */
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

// Takes the base by value and replaces only the fields that are set. For example, fontSize 18 over
// an italic 14 base gives an italic 18.
TextStyle TextStyleOverride::applyTo(TextStyle s) const {
  if (families) s.families = *families;
  if (fontSize) s.fontSize = *fontSize;
  if (weight) s.weight = *weight;
  if (italic) s.italic = *italic;
  if (color) s.color = *color;
  if (underline) s.underline = *underline;
  if (lineThrough) s.lineThrough = *lineThrough;
  if (decorationColor) s.decorationColor = *decorationColor;
  if (letterSpacing) s.letterSpacing = *letterSpacing;
  if (height) s.height = *height;
  return s;
}

// Every handled field is set, so applying the result replaces all ten of those fields.
TextStyleOverride TextStyleOverride::from(const TextStyle& s) {
  return {s.families,  s.fontSize,    s.weight,          s.italic,        s.color,
          s.underline, s.lineThrough, s.decorationColor, s.letterSpacing, s.height};
}

bool DefaultTextStyle::updateShouldNotify(const InheritedWidget& oldWidget) const {
  const Props& o = static_cast<const DefaultTextStyle&>(oldWidget).props;
  // Dependents are notified when the style or any of the four layout options differs.
  return !(o.style == props.style) || o.textAlign != props.textAlign ||
         o.softWrap != props.softWrap || o.overflow != props.overflow ||
         o.maxLines != props.maxLines;
}

const DefaultTextStyle::Props& DefaultTextStyle::of(BuildContext& context) {
  // Static, so the returned reference stays valid when no ancestor provides a style.
  static const Props fallback;
  const DefaultTextStyle* d = context.dependOnInherited<DefaultTextStyle>();
  return d ? d->props : fallback;
}

std::string Text::plainText() const {
  std::string s = props.data;
  // Data first, then each span's text, joined with no separator.
  for (const TextSpan& span : props.spans)
    s += span.text;
  return s;
}

WidgetPtr Text::build(BuildContext& context) const {
  const DefaultTextStyle::Props& def = DefaultTextStyle::of(context);
  const TextStyle base = props.style.applyTo(def.style);
  std::vector<TextRun> runs;
  runs.reserve(1 + props.spans.size());
  // The data run is skipped only when data is empty and spans exist. A Text with no data and no
  // spans still gets one empty run.
  if (!props.data.empty() || props.spans.empty()) runs.push_back({props.data, base});
  for (const TextSpan& span : props.spans)
    runs.push_back({span.text, span.style.applyTo(base)});
  return make<RichText>({.runs = std::move(runs),
                         .textAlign = props.textAlign.value_or(def.textAlign),
                         .softWrap = props.softWrap.value_or(def.softWrap),
                         .overflow = props.overflow.value_or(def.overflow),
                         .maxLines = props.maxLines.value_or(def.maxLines)});
}

std::unique_ptr<RenderObject> RichText::createRenderObject(BuildContext& ctx) const {
  auto r = std::make_unique<RenderParagraph>();
  updateRenderObject(ctx, *r);
  return r;
}

void RichText::updateRenderObject(BuildContext&, RenderObject& ro) const {
  RenderParagraph::Config c;
  c.runs = props.runs;
  // The paragraph-level style comes from the first run. With no runs it falls back to a default
  // TextStyle.
  c.style.style = props.runs.empty() ? TextStyle{} : props.runs.front().style;
  c.style.align = props.textAlign;
  c.style.maxLines = props.maxLines;
  // Ellipsis is turned on only for TextOverflow::ellipsis.
  c.style.ellipsis = props.overflow == TextOverflow::ellipsis;
  c.softWrap = props.softWrap;
  c.overflow = props.overflow;
  static_cast<RenderParagraph&>(ro).setConfig(std::move(c));
}

}  // namespace toolkit
