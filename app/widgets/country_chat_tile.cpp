/*
 * Builds the tile for one country chat room from a country code and a title. The code is turned
 * into a flag string and looked up in a fixed table of gradient colour pairs. Over that gradient
 * the tile stacks a large faint flag, a small flag, the title split into lines and a "Live Chat"
 * badge. A tap runs the caller's onTap.
 */
#include "widgets/country_chat_tile.h"

#include <array>
#include <cctype>
#include <string_view>

#include "toolkit/controls/card.h"
#include "toolkit/foundation/text_utils.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

namespace {

// Adding this to an upper-case ASCII letter gives its regional indicator symbol.
constexpr char32_t kRegionalIndicatorOffset = 127397;
// Used as the whole flag text whenever the code is not exactly two single-byte characters.
constexpr char32_t kGlobe = 0x1F30D;

struct RoomColors {
  std::string_view code;
  Color first;
  Color second;
};

// Searched in order for an exact match on the upper-cased code, so the first matching entry wins;
// codes outside the table get the default pair below.
constexpr std::array<RoomColors, 12> kRoomColors{{
    {"TH", Color{0xFF6C2BD9}, Color{0xFFFF6B6B}},
    {"VN", Color{0xFFDA291C}, Color{0xFFFFD100}},
    {"KH", Color{0xFF032EA1}, Color{0xFFE00034}},
    {"AU", Color{0xFF00008B}, Color{0xFFFFD700}},
    {"GB", Color{0xFF012169}, Color{0xFFC8102E}},
    {"US", Color{0xFF3B5998}, Color{0xFFE63946}},
    {"JP", Color{0xFFBC002D}, Color{0xFFFFF9C4}},
    {"KR", Color{0xFF003478}, Color{0xFFE60012}},
    {"CN", Color{0xFFDE2910}, Color{0xFFFFDE00}},
    {"IN", Color{0xFFFF9933}, Color{0xFF138808}},
    {"DE", Color{0xFFDD0000}, Color{0xFFFFCC00}},
    {"FR", Color{0xFF002395}, Color{0xFFED2939}},
}};
constexpr Color kDefaultFirst{0xFF2884DF};
constexpr Color kDefaultSecond{0xFF9C27B0};

// The cast to unsigned char keeps std::toupper defined for bytes above 127. Non-letters pass
// through unchanged.
std::string upper(const std::string& code) {
  std::string out = code;
  for (char& c : out)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// "Orvella Global" -> "Orvella\nGlobal".
std::string spacesAsLines(std::string title) {
  for (char& c : title)
    if (c == ' ') c = '\n';
  return title;
}

}  // namespace

std::string CountryChatTile::_flagEmoji(const std::string& code) {
  std::string flag;
  // Counted as the user sees characters, so a stray multi-byte character is not two letters.
  if (utf16Length(code) != 2 || code.size() != 2) {
    appendUtf8(flag, kGlobe);
    return flag;
  }
  // Each upper-cased letter is shifted by the offset and appended as its own UTF-8 code point. For
  // "th": 'T' (84) + 127397 = 127481 and 'H' (72) + 127397 = 127469.
  for (char c : upper(code))
    appendUtf8(flag, char32_t(static_cast<unsigned char>(c)) + kRegionalIndicatorOffset);
  return flag;
}

std::pair<Color, Color> CountryChatTile::_gradientColors(const std::string& code) {
  // Upper-casing first makes the lookup ignore case, so "gb" and "GB" get the same pair.
  const std::string key = upper(code);
  for (const RoomColors& room : kRoomColors)
    if (room.code == key) return {room.first, room.second};
  return {kDefaultFirst, kDefaultSecond};
}

WidgetPtr CountryChatTile::build(BuildContext&) const {
  // The two helpers judge the code separately, so a two-letter code missing from the table, such
  // as "ES", still gets its flag but the default gradient.
  const auto [first, second] = _gradientColors(props.countryCode);
  const std::string flag = _flagEmoji(props.countryCode);
  // The stack fills the card and clips its children. The 80-point flag, at 20 % opacity and placed
  // 16 past the right edge and 20 past the bottom edge, shows only in part as a faint watermark.
  // The small flag sits at the top left, and the title with its badge runs along the bottom, 12
  // from the edges.
  return make<GestureDetector>({
      .onTap = props.onTap,
      .child = make<Card>({
          .elevation = 4,
          .borderRadius = BorderRadius{},
          .clip = true,
          .child = make<Container>({
              .decoration = BoxDecoration{.gradient = BoxGradient{.begin = Alignment::topLeft(),
                                                                  .end = Alignment::bottomRight(),
                                                                  .colors = {first, second}}},
              .child = make<Stack>({
                  .fit = StackFit::expand,
                  .clip = true,
                  .children =
                      {
                          make<Positioned>({
                              .right = -16,
                              .bottom = -20,
                              .child = make<Opacity>({
                                  .opacity = 0.2,
                                  .child = make<Text>({.data = flag, .style = {.fontSize = 80}}),
                              }),
                          }),
                          make<Positioned>({
                              .left = 12,
                              .top = 12,
                              .child = make<Text>({.data = flag, .style = {.fontSize = 28}}),
                          }),
                          make<Positioned>({
                              .left = 12,
                              .right = 12,
                              .bottom = 12,
                              .child = make<Column>({
                                  .mainAxisSize = MainAxisSize::min,
                                  .crossAxisAlignment = CrossAxisAlignment::start,
                                  .children =
                                      {
                                          make<Text>({.data = spacesAsLines(props.title),
                                                      .style = {.fontSize = 18,
                                                                .weight = FontWeight::bold,
                                                                .color = colors::white}}),
                                          make<SizedBox>({.height = 6}),
                                          make<Container>({
                                              .padding = EdgeInsets::symmetric(8, 2),
                                              .decoration =
                                                  BoxDecoration{
                                                      .color = colors::white.withOpacity(0.25),
                                                      .borderRadius = BorderRadius::circular(10)},
                                              .child = make<Text>(
                                                  {.data = "Live Chat",
                                                   .style = {.fontSize = 11,
                                                             .color = colors::white}}),
                                          }),
                                      },
                              }),
                          }),
                      },
              }),
          }),
      }),
  });
}

}  // namespace app
