// A glyph of the Material Icons font, for the few icons the shell draws itself (back arrow,
// close). Without a colour it takes the surrounding default text colour, so bars colour their
// icons through DefaultTextStyle.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/painting/color.h"
#include "toolkit/widgets/framework/element.h"

namespace toolkit {

namespace glyphs {
inline constexpr char32_t arrowBack = 0xE5C4;
inline constexpr char32_t close = 0xE5CD;
inline constexpr char32_t home = 0xE88A;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t chat = 0xE0B7;
inline constexpr char32_t settings = 0xE8B8;
inline constexpr char32_t notifications = 0xE7F4;
inline constexpr char32_t search = 0xE8B6;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t moreVert = 0xE5D4;
}  // namespace glyphs

// A square of `size` with the glyph centred. When the icon font is not installed the square
// stays empty (text would show a box).
class IconGlyph final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key;
    char32_t codepoint = 0;
    double size = 24;
    std::optional<Color> color;
  };
  explicit IconGlyph(Props p) : StatelessWidget(p.key), props(p) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
