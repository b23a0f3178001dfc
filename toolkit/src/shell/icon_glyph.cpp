/*
 * Draws one icon-font glyph: the codepoint is encoded as UTF-8 and shown as a single unwrapped
 * line of text in the icon family, centred in a square of the icon's size; when the font could not
 * be made available or the codepoint is zero, the square is kept empty.
 */
#include "toolkit/shell/icon_glyph.h"

#include "toolkit/painting/fonts.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {
// UTF-8 in one to four bytes by range: 0xE000, for example, becomes 0xEE 0x80 0x80.
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}
}  // namespace

WidgetPtr IconGlyph::build(BuildContext&) const {
  // The font is ensured once, on the first build of any icon, and the result is reused afterwards.
  static const bool haveFont = ensureMaterialIconsFont();
  WidgetPtr glyph;
  if (haveFont && props.codepoint != 0) {
    // A line height of 1.0 makes the line box as tall as the font size, so the glyph centres in
    // the square.
    TextStyleOverride style{.families = std::vector<std::string>{kMaterialIconsFamily},
                            .fontSize = props.size,
                            .color = props.color,
                            .height = 1.0};
    glyph = make<Text>({.data = utf8(props.codepoint),
                        .style = style,
                        .softWrap = false,
                        .overflow = TextOverflow::visible,
                        .maxLines = 1});
  }
  return make<SizedBox>(
      {.width = props.size, .height = props.size, .child = make<Center>({.child = glyph})});
}

}  // namespace toolkit
