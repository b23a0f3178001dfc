/*
 * Checks the UTF-8 helpers: counting UTF-16 units, trimming Unicode white space, and converting
 * between UTF-8 and UTF-16 while replacing what cannot be converted.
 */
#include <gtest/gtest.h>

#include <string>

#include "toolkit/foundation/text_utils.h"

namespace toolkit {
namespace {

struct LengthCase {
  const char* name;
  std::string utf8;
  std::size_t units;
};

// Astral code points take a surrogate pair, so the flag's two code points give 4 units. Bad input
// is counted as it would be replaced: a truncated sequence is one unit, but each byte of an
// overlong, surrogate or out-of-range encoding counts as one.
TEST(Utf16LengthTest, CountsUtf16CodeUnits) {
  const LengthCase cases[] = {
      {"empty", "", 0},
      {"ascii", "+66812345678", 12},
      {"two-byte", "\xC3\xA9t\xC3\xA9", 3},                 // été
      {"thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1", 3},  // สวั
      {"astral emoji counts two", "\xF0\x9F\x98\x80", 2},   // 😀
      {"flag is two astral code points", "\xF0\x9F\x87\xB9\xF0\x9F\x87\xAD", 4},
      {"stray continuation byte",
       "a\x80"
       "b",
       3},
      {"truncated three-byte sequence is one unit", "\xE0\xB8", 1},
      {"truncated then ascii", "\xE0\xB8z", 2},
      {"overlong encoding, one unit per bad byte", "\xC0\xAF", 2},
      {"encoded surrogate is not a code point", "\xED\xA0\x80", 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
      {"byte FF", "\xFF", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16Length(c.utf8), c.units) << c.name;
    // The count must equal the converted size, so callers can size UTF-16 buffers without
    // converting.
    EXPECT_EQ(utf8ToUtf16(c.utf8).size(), c.units) << c.name << " (conversion agrees)";
  }
}

struct TrimCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Only leading and trailing white space is removed. Zero width space is not white space, and
// invalid bytes stay where they are.
TEST(TrimWhitespaceTest, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  const TrimCase cases[] = {
      {"empty", "", ""},
      {"only spaces", " \t\r\n\v\f ", ""},
      {"ascii both ends", "  hello world\n", "hello world"},
      {"no-break space and ideographic space", "\xC2\xA0hi\xE3\x80\x80", "hi"},
      {"next line U+0085", "\xC2\x85x\xC2\x85", "x"},
      {"en quad to hair space", "\xE2\x80\x80\xE2\x80\x8Ax", "x"},
      {"line and paragraph separators", "\xE2\x80\xA8x\xE2\x80\xA9", "x"},
      {"narrow nbsp, math space, BOM, ogham", "\xE2\x80\xAF\xE2\x81\x9F\xEF\xBB\xBF\xE1\x9A\x80x",
       "x"},
      {"zero width space is not white space", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
      {"inner white space kept", " a \xC2\xA0 b ", "a \xC2\xA0 b"},
      {"invalid bytes are kept",
       " \xFF"
       "a\xE0 ",
       "\xFF"
       "a\xE0"},
      {"only bom", "\xEF\xBB\xBF", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trimWhitespace(c.input), c.expected) << c.name;
}

TEST(Utf16ConversionTest, RoundTripsValidText) {
  const std::string samples[] = {"", "plain", "\xE1\x9E\x81\xE1\x9E\x98\xE1\x9F\x82\xE1\x9E\x9A",
                                 "mix \xF0\x9F\x98\x80 \xC3\xA9 \xE0\xB8\x81", "\xF4\x8F\xBF\xBF"};
  for (const auto& s : samples)
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(s)), s) << s;
  // The emoji becomes two units and the accented letter one.
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
  EXPECT_EQ(utf8ToUtf16("\xC3\xA9"), std::u16string(u"\u00E9"));
}

TEST(Utf16ConversionTest, ReplacesWhatCannotBeConverted) {
  EXPECT_EQ(utf8ToUtf16("a\xFF"
                        "b"),
            std::u16string(u"a\uFFFDb"));
  // A truncated sequence yields a single replacement, matching its length count of 1.
  EXPECT_EQ(utf8ToUtf16("\xE0\xB8"), std::u16string(u"\uFFFD"));
  // The trailing 0 ends the text. A lone high or low surrogate each becomes one replacement
  // character.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
  EXPECT_EQ(utf16ToUtf8(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  // A low surrogate before a high one is not a pair, so both are replaced.
  const char16_t reversed[] = {0xDC00, 0xD800, 0};
  EXPECT_EQ(utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace toolkit
