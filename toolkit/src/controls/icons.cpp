/*
 * Resolves icon names to codepoints through a compiled, name-sorted table, and draws icons as
 * single glyphs of the icon font. Size and colour come from the nearest IconTheme, and
 * IconTheme::of fills every field the ambient theme leaves unset. Icon::build falls back to those
 * filled values for anything its own props leave empty.
 */
#include "toolkit/controls/icons.h"

#include <algorithm>
#include <array>
#include <string>

#include "toolkit/foundation/text_utils.h"
#include "toolkit/painting/fonts.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

struct NamedIcon {
  std::string_view name;
  char32_t codepoint;
};

constexpr NamedIcon kIconTable[] = {
#include "icon_table.inc"
};

// Requires strictly ascending names, which also rules out duplicate names at compile time.
constexpr bool tableIsSorted() {
  for (size_t i = 1; i < std::size(kIconTable); ++i) {
    if (!(kIconTable[i - 1].name < kIconTable[i].name)) return false;
  }
  return true;
}
static_assert(tableIsSorted(), "byName searches the table by halving");

}  // namespace

std::optional<IconData> Icons::byName(std::string_view name) {
  const auto* end = std::end(kIconTable);
  // Binary search for the first entry not less than the name; a miss shows up as the end or as a
  // different name.
  const auto* it =
      std::lower_bound(std::begin(kIconTable), end, name,
                       [](const NamedIcon& e, std::string_view n) { return e.name < n; });
  if (it == end || it->name != name) return std::nullopt;
  return IconData{it->codepoint};
}

size_t Icons::count() {
  return std::size(kIconTable);
}

IconThemeData IconTheme::of(BuildContext& context) {
  IconThemeData data;
  if (const auto* theme = context.dependOnInherited<IconTheme>()) data = theme->data;
  // Unset fields fall back to the ambient text colour, a size of 24 and full opacity.
  if (!data.color) data.color = DefaultTextStyle::of(context).style.color;
  if (!data.size) data.size = 24;
  if (!data.opacity) data.opacity = 1;
  return data;
}

WidgetPtr Icon::build(BuildContext& context) const {
  // The font is set up once per process; the static keeps the result for every later build.
  static const bool haveFont = ensureMaterialIconsFont();
  const IconThemeData theme = IconTheme::of(context);
  const double size = props.size.value_or(*theme.size);
  Color color = props.color.value_or(*theme.color);
  // The theme opacity scales the colour rather than replacing it: a colour at 0.7 opacity under a
  // theme opacity of 0.5 ends at 0.35.
  if (*theme.opacity < 1) color = color.withOpacity(color.opacity() * *theme.opacity);

  WidgetPtr glyph;
  // Without the font, or with a zero codepoint, the glyph stays null.
  if (haveFont && props.icon.codepoint != 0) {
    std::string text;
    appendUtf8(text, props.icon.codepoint);
    glyph = make<RichText>({.runs = {TextRun{.text = std::move(text),
                                             .style = TextStyle{.families = {kMaterialIconsFamily},
                                                                .fontSize = size,
                                                                .color = color,
                                                                .height = 1.0}}},
                            .softWrap = false,
                            .overflow = TextOverflow::visible,
                            .maxLines = 1});
  }
  // The fixed size-by-size box keeps layout the same whether or not a glyph is drawn.
  return make<SizedBox>({.width = size, .height = size, .child = make<Center>({.child = glyph})});
}

}  // namespace toolkit
