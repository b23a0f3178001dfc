// The country-room tile's flag and colours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "widgets/country_chat_tile.h"

namespace app {
namespace {

using toolkit::Color;

// Codes are matched without regard to case, so "TH", "th" and "tH" all give the same pair. The
// empty code, the one-letter "T", the three-letter "THA" and the two-byte single character all get
// the globe.
TEST(CountryChatTileFlag, TwoLettersBecomeRegionalIndicatorsAnyOtherLengthTheGlobe) {
  struct Case {
    const char* code;
    const char* flag;
  };
  const Case cases[] = {
      {"TH", "\U0001F1F9\U0001F1ED"},
      {"th", "\U0001F1F9\U0001F1ED"},
      {"tH", "\U0001F1F9\U0001F1ED"},
      {"GL", "\U0001F1EC\U0001F1F1"},
      {"AZ", "\U0001F1E6\U0001F1FF"},
      {"", "\U0001F30D"},
      {"T", "\U0001F30D"},
      {"THA", "\U0001F30D"},
      // Two bytes that are one character are not two letters.
      {"\u00e9", "\U0001F30D"},
  };
  // The streamed code labels a failing case, so the empty code and the non-ASCII one can be told
  // apart in the output.
  for (const Case& c : cases)
    EXPECT_EQ(CountryChatTile::_flagEmoji(c.code), c.flag) << "code '" << c.code << "'";
}

// Codes are looked up without regard to case, as "th" and "in" show. "GL", the empty code and the
// three-letter "THA" all fall to the same default pair.
TEST(CountryChatTileColors, ListedCountriesInAnyCaseAndTheDefaultPair) {
  struct Case {
    const char* code;
    Color first;
    Color second;
  };
  const Case cases[] = {
      {"TH", Color{0xFF6C2BD9}, Color{0xFFFF6B6B}}, {"th", Color{0xFF6C2BD9}, Color{0xFFFF6B6B}},
      {"VN", Color{0xFFDA291C}, Color{0xFFFFD100}}, {"KH", Color{0xFF032EA1}, Color{0xFFE00034}},
      {"AU", Color{0xFF00008B}, Color{0xFFFFD700}}, {"GB", Color{0xFF012169}, Color{0xFFC8102E}},
      {"US", Color{0xFF3B5998}, Color{0xFFE63946}}, {"JP", Color{0xFFBC002D}, Color{0xFFFFF9C4}},
      {"KR", Color{0xFF003478}, Color{0xFFE60012}}, {"CN", Color{0xFFDE2910}, Color{0xFFFFDE00}},
      {"in", Color{0xFFFF9933}, Color{0xFF138808}}, {"DE", Color{0xFFDD0000}, Color{0xFFFFCC00}},
      {"FR", Color{0xFF002395}, Color{0xFFED2939}}, {"GL", Color{0xFF2884DF}, Color{0xFF9C27B0}},
      {"", Color{0xFF2884DF}, Color{0xFF9C27B0}},   {"THA", Color{0xFF2884DF}, Color{0xFF9C27B0}},
  };
  for (const Case& c : cases) {
    // _gradientColors returns a pair, which the structured binding unpacks into the first and
    // second colours in that order.
    const auto [first, second] = CountryChatTile::_gradientColors(c.code);
    // Each colour is checked on its own, so a swapped pair fails both lines. The code is streamed
    // to name the failing case.
    EXPECT_EQ(first, c.first) << c.code;
    EXPECT_EQ(second, c.second) << c.code;
  }
}

}  // namespace
}  // namespace app
