#include "engine/utf16.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Utf16Test, RoundTripsEveryPlane) {
  // ASCII, Thai, Khmer, an emoji outside the basic plane, the last code point.
  const std::string texts[] = {"plain", "สวัสดี", "សួស្តី", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", ""};
  for (const std::string& text : texts) {
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text) << text;
  }
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
}

// One rule for bad input in both directions: one U+FFFD per maximal invalid part, the rest kept.
TEST(Utf16Test, MalformedInputBecomesReplacementCharactersAndTheRestIsKept) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"stray continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated at the end", "a\xE0\xA4", u"a\uFFFD"},
      {"truncated before ASCII", "\xE0\xA4z", u"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead",
       "\xFF"
       "a",
       u"\uFFFDa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.what;
  }
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"a\xD800z")), "a\xEF\xBF\xBDz");  // lone high
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xDC00")), "\xEF\xBF\xBD");      // lone low
  EXPECT_EQ(utf16ToUtf8(std::u16string(u"x\xD83D")), "x\xEF\xBF\xBD");    // high at the end
  EXPECT_EQ(utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

}  // namespace
}  // namespace engine
