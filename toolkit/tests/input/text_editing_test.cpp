// Cursor-movement rules and input formatters, without widgets.
#include <regex>

#include <gtest/gtest.h>

#include "toolkit/input/input_formatter.h"
#include "toolkit/input/text_editing.h"

namespace toolkit {
namespace {

using namespace text_editing;

// One table row: a text, a byte offset to start from, and the byte offsets that previousWordStart
// and nextWordEnd must return from there.
struct WordCase {
  const char* text;
  size_t from;
  size_t previousStart;
  size_t nextEnd;
};

// Traced: in "one,  two" from 6, inside the spaces, going back skips spaces and the comma to the
// start of "one" at 0, and going forward ends "two" at 9. In "a.b" from 3 the previous start is 2,
// the lone "b", since the dot separates words.
TEST(WordMotion, StopsAtWordEdgesSkippingSpacesAndPunctuation) {
  const WordCase cases[] = {
      {"hello world", 11, 6, 11},
      {"hello world", 6, 0, 11},
      {"hello world", 5, 0, 11},
      {"hello world", 0, 0, 5},
      {"one,  two", 6, 0, 9},
      {"a.b", 3, 2, 3},
      {"", 0, 0, 0},
      // Multi-byte text stays on character boundaries: "ça va" is c3 a7 61 20 76 61.
      {"\xc3\xa7"
       "a va",
       6, 4, 6},
      {"\xc3\xa7"
       "a va",
       0, 0, 3},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "' from " + std::to_string(c.from));
    EXPECT_EQ(previousWordStart(c.text, c.from), c.previousStart);
    EXPECT_EQ(nextWordEnd(c.text, c.from), c.nextEnd);
  }
}

// wordAt returns a half-open range. Offset 6 lies inside "hello", giving 5 to 10. Offset 3, right
// after "say", picks the spaces 3 to 5. Offset 15, the end of the text, picks "you" at 12 to 15.
TEST(WordMotion, WordAtPicksTheWordOrTheRunOfSpaces) {
  const std::string t = "say  hello, you";
  EXPECT_EQ(wordAt(t, 6), (TextRange{5, 10}));
  EXPECT_EQ(wordAt(t, 3), (TextRange{3, 5}));     // the double space
  EXPECT_EQ(wordAt(t, 15), (TextRange{12, 15}));  // at the end: the last word
  EXPECT_EQ(wordAt("", 0), (TextRange{0, 0}));
}

// The emoji takes bytes 1 to 4, so stepping forward from 1 lands on 5 and back from 5 lands on 1.
// Offset 3, inside it, clamps down to 1, and any offset past the end clamps to the size, 6.
TEST(CharacterMotion, NeverSplitsAMultiByteCharacter) {
  const std::string t =
      "a\xf0\x9f\x98\x80"
      "b";  // a, an emoji (4 bytes), b
  EXPECT_EQ(nextCharacter(t, 1), 5u);
  EXPECT_EQ(previousCharacter(t, 5), 1u);
  EXPECT_EQ(clampToBoundary(t, 3), 1u);
  EXPECT_EQ(clampToBoundary(t, 99), t.size());
}

TEST(LineMotion, FindsHardLineEdges) {
  const std::string t = "ab\ncd\n";
  EXPECT_EQ(lineStart(t, 4), 3u);
  EXPECT_EQ(lineEnd(t, 4), 5u);
  EXPECT_EQ(lineStart(t, 2), 0u);
  EXPECT_EQ(lineStart(t, 6), 6u);
  EXPECT_EQ(lineEnd(t, 6), 6u);
}

// The text is 6 bytes, with é at bytes 1 to 2. Selection {2, 99} clamps the base down to 1 and the
// extent to 6, with one notification. Setting the same selection again notifies no one. clear()
// changes both text and selection and notifies once more.
TEST(Controller, ClampsSelectionAndTellsListenersOnlyOnChange) {
  TextEditingController c("h\xc3\xa9llo");  // é is two bytes
  int calls = 0;
  c.addListener([&] { ++calls; });
  c.setSelection({2, 99});
  EXPECT_EQ(c.selection(), (TextSelection{1, 6}));
  EXPECT_EQ(calls, 1);
  c.setSelection({1, 6});
  EXPECT_EQ(calls, 1);
  c.clear();
  EXPECT_EQ(c.text(), "");
  EXPECT_EQ(c.selection(), TextSelection::collapsed(0));
  EXPECT_EQ(calls, 2);
}

// Builds the value that typing insert at byte offset at of before would give, so a formatter can
// be fed an old and a new value.
TextEditingValue typed(const std::string& before, size_t at, const std::string& insert) {
  TextEditingValue v{before, TextSelection::collapsed(at), {}};
  return v.replaced({at, at}, insert);
}

struct FilterCase {
  const char* name;
  const char* before;
  size_t at;
  const char* inserted;
  const char* expected;
  // caret is the expected collapsed caret after filtering, as a byte offset.
  size_t caret;
};

// Pasting "2a3-4 " at 1 into "19" keeps 2, 3 and 4 between 1 and 9, giving "12349". The caret ends
// after the kept insertion, at 4. With nothing usable, the old text and caret stay.
TEST(Formatters, AllowListKeepsOnlyMatchingInsertedCharacters) {
  const auto digits = allowCharacters("[0-9]");
  const FilterCase cases[] = {
      {"typing a digit", "12", 2, "3", "123", 3},
      {"typing a letter", "12", 2, "a", "12", 2},
      {"pasting mixed text in the middle", "19", 1, "2a3-4 ", "12349", 4},
      {"pasting nothing usable", "5", 0, "abc", "5", 0},
      {"multi-byte rejected", "1", 1, "\xd9\xa3", "1", 1},  // an Arabic-Indic digit
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEditingValue old{c.before, TextSelection::collapsed(c.at), {}};
    const TextEditingValue out = digits(old, typed(c.before, c.at, c.inserted));
    EXPECT_EQ(out.text, c.expected);
    EXPECT_EQ(out.selection, TextSelection::collapsed(c.caret));
  }
}

// Only inserted text is checked. Removing "2" from "ab12" gives "ab1", although its letters fail
// the allow list.
TEST(Formatters, DeletionsPassUntouched) {
  const auto digits = allowCharacters("[0-9]");
  // Text that no longer matches (set by code) may still be shortened.
  const TextEditingValue old{"ab12", TextSelection::collapsed(4), {}};
  const TextEditingValue next = old.replaced({3, 4}, "");
  EXPECT_EQ(digits(old, next).text, "ab1");
}

// The limit 4 counts UTF-16 units, and the emoji is 2 of them. "abc" plus the emoji would be 5, so
// the whole emoji is dropped rather than split. "ab" plus it is exactly 4. Every result keeps the
// caret at the end of the kept text.
TEST(Formatters, LengthLimitCountsUtf16UnitsAndCutsOnCharacters) {
  const auto limit = limitLength(4);
  const std::string emoji = "\xf0\x9f\x98\x80";  // two UTF-16 units
  struct Case {
    const char* name;
    std::string before;
    std::string inserted;
    std::string expected;
  } cases[] = {
      {"fits", "ab", "cd", "abcd"},
      {"cut to fit", "ab", "cdef", "abcd"},
      {"emoji that would split is dropped", "abc", emoji, "abc"},
      {"emoji that fits", "ab", emoji, "ab" + emoji},
      {"full refuses", "abcd", "e", "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEditingValue old{c.before, TextSelection::collapsed(c.before.size()), {}};
    const TextEditingValue out = limit(old, typed(c.before, c.before.size(), c.inserted));
    EXPECT_EQ(out.text, c.expected);
    EXPECT_EQ(out.selection.extent, out.text.size());
  }
  // Text set over the limit by code can still be shortened.
  const TextEditingValue over{"abcdef", TextSelection::collapsed(6), {}};
  EXPECT_EQ(limit(over, over.replaced({5, 6}, "")).text, "abcde");
}

// A malformed pattern throws when the formatter is made, before any input arrives.
TEST(Formatters, MalformedPatternIsReportedAtOnce) {
  EXPECT_THROW(allowCharacters("[0-9"), std::regex_error);
}

}  // namespace
}  // namespace toolkit
