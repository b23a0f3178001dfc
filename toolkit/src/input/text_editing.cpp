/*
 * Moves through UTF-8 text by byte index. Each helper first snaps its index back to the start of a
 * character, so no index splits a multi-byte sequence. Character steps, word motions, double-click
 * word ranges and hard-line bounds build on one another and on a small code-point decoder with
 * word and space classes. TextEditingValue::replaced and the controller's setValue apply the same
 * snapping. setValue stores a value and notifies listeners only when the snapped value differs
 * from the current one.
 */
#include "toolkit/input/text_editing.h"

#include <vector>

namespace toolkit {

namespace {

bool isContinuation(unsigned char c) {
  // Continuation bytes have the form 10xxxxxx.
  return (c & 0xC0) == 0x80;
}

// Decodes the code point starting at `i` (invalid bytes read as themselves).
char32_t codePointAt(const std::string& s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  auto cont = [&](size_t k) {
    // Missing trailing bytes read as zero, so a sequence cut off at the end still decodes without
    // reading past the string.
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3F : 0;
  };
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0) return ((c & 0x1F) << 6) | cont(1);
  if ((c & 0xF0) == 0xE0) return ((c & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  if ((c & 0xF8) == 0xF0) return ((c & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
  return c;
}

// Letters, digits and every non-ASCII character (scripts without spaces, such as Thai, have no
// reliable word breaks without a dictionary; treating them as word characters keeps a word
// motion from stopping inside a cluster).
bool isWordChar(char32_t c) {
  // The no-break space and the ideographic space are the non-ASCII characters that separate words.
  if (c >= 0x80) return c != 0xA0 && c != 0x3000;
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0;
}

}  // namespace

namespace text_editing {

size_t clampToBoundary(const std::string& text, size_t index) {
  // Indices past the end snap to the end; any other index steps back over continuation bytes to
  // its lead byte, e.g. index 1 inside a two-byte character at 0 gives 0.
  if (index >= text.size()) return text.size();
  while (index > 0 && isContinuation(static_cast<unsigned char>(text[index])))
    --index;
  return index;
}

size_t previousCharacter(const std::string& text, size_t index) {
  index = clampToBoundary(text, index);
  // Already at the start, there is nothing before.
  if (index == 0) return 0;
  --index;
  while (index > 0 && isContinuation(static_cast<unsigned char>(text[index])))
    --index;
  return index;
}

size_t nextCharacter(const std::string& text, size_t index) {
  index = clampToBoundary(text, index);
  if (index >= text.size()) return text.size();
  ++index;
  while (index < text.size() && isContinuation(static_cast<unsigned char>(text[index])))
    ++index;
  return index;
}

size_t previousWordStart(const std::string& text, size_t index) {
  index = clampToBoundary(text, index);
  // Skip what is not a word, then the word itself.
  while (index > 0) {
    const size_t p = previousCharacter(text, index);
    // Example: from 4 in "foo bar", the space is skipped to 3, then "foo" is walked back to 0;
    // from 7, 'r' is a word character, so only the second loop runs and stops at 4.
    if (isWordChar(codePointAt(text, p))) break;
    index = p;
  }
  while (index > 0) {
    const size_t p = previousCharacter(text, index);
    if (!isWordChar(codePointAt(text, p))) break;
    index = p;
  }
  return index;
}

size_t nextWordEnd(const std::string& text, size_t index) {
  index = clampToBoundary(text, index);
  // Mirrors previousWordStart: from 3 in "foo bar" it skips the space, then "bar", and returns 7.
  while (index < text.size() && !isWordChar(codePointAt(text, index))) {
    index = nextCharacter(text, index);
  }
  while (index < text.size() && isWordChar(codePointAt(text, index))) {
    index = nextCharacter(text, index);
  }
  return index;
}

TextRange wordAt(const std::string& text, size_t index) {
  index = clampToBoundary(text, index);
  // Empty text has only the empty range.
  if (text.empty()) return {0, 0};
  // At the end, or just after a word, the double-click means the character before.
  if (index == text.size()) index = previousCharacter(text, index);
  const char32_t here = codePointAt(text, index);
  // The class comes from the clicked character: a run of word characters, a run of spaces that
  // never takes in a newline, or a run of other symbols.
  auto sameClass = [&](char32_t c) {
    if (isWordChar(here)) return isWordChar(c);
    if (isSpace(here)) return isSpace(c) && c != '\n';
    return !isWordChar(c) && !isSpace(c);
  };
  size_t start = index;
  while (start > 0) {
    const size_t p = previousCharacter(text, start);
    if (!sameClass(codePointAt(text, p))) break;
    start = p;
  }
  // end starts one character past the index, so non-empty text always gives a non-empty range,
  // even when a newline is clicked.
  size_t end = nextCharacter(text, index);
  while (end < text.size() && sameClass(codePointAt(text, end)))
    end = nextCharacter(text, end);
  return {start, end};
}

size_t lineStart(const std::string& text, size_t index) {
  index = clampToBoundary(text, index);
  // Searches from the character before index, so an index just after a newline is already a line
  // start.
  const size_t nl = index == 0 ? std::string::npos : text.rfind('\n', index - 1);
  return nl == std::string::npos ? 0 : nl + 1;
}

size_t lineEnd(const std::string& text, size_t index) {
  index = clampToBoundary(text, index);
  // The end is the newline itself, excluded, or the text length.
  const size_t nl = text.find('\n', index);
  return nl == std::string::npos ? text.size() : nl;
}

}  // namespace text_editing

TextEditingValue TextEditingValue::replaced(TextRange range, const std::string& insert) const {
  TextEditingValue v;
  // The range may be reversed, and both ends snap to character starts; the result's caret sits
  // just after the inserted text.
  const size_t start = text_editing::clampToBoundary(text, std::min(range.start, range.end));
  const size_t end = text_editing::clampToBoundary(text, std::max(range.start, range.end));
  v.text = text.substr(0, start) + insert + text.substr(end);
  v.selection = TextSelection::collapsed(start + insert.size());
  return v;
}

TextEditingController::TextEditingController(std::string text) {
  value_.text = std::move(text);
  // A new controller puts the caret at the end of its text.
  value_.selection = TextSelection::collapsed(value_.text.size());
}

void TextEditingController::setText(std::string text) {
  TextEditingValue v;
  v.text = std::move(text);
  v.selection = TextSelection::collapsed(v.text.size());
  setValue(std::move(v));
}

void TextEditingController::setSelection(TextSelection selection) {
  TextEditingValue v = value_;
  v.selection = selection;
  setValue(std::move(v));
}

void TextEditingController::setValue(TextEditingValue value) {
  using text_editing::clampToBoundary;
  // Clamping here keeps every stored index on a character start within the text, whatever the
  // caller passed.
  value.selection.base = clampToBoundary(value.text, value.selection.base);
  value.selection.extent = clampToBoundary(value.text, value.selection.extent);
  value.composing.start = clampToBoundary(value.text, value.composing.start);
  value.composing.end = clampToBoundary(value.text, value.composing.end);
  // A reversed composing range is dropped as no composition.
  if (value.composing.end < value.composing.start) value.composing = {};
  // Listeners run only on a real change of text, selection or composition.
  if (value == value_) return;
  value_ = std::move(value);
  notify();
}

int TextEditingController::addListener(std::function<void()> listener) {
  // Ids only increase, so removing a stale id cannot remove a newer listener.
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void TextEditingController::removeListener(int id) {
  listeners_.erase(id);
}

void TextEditingController::notify() {
  // Listeners may add or remove listeners while being told.
  std::vector<int> ids;
  for (const auto& [id, fn] : listeners_)
    ids.push_back(id);
  // Sorting the snapshot makes listeners run in registration order.
  std::sort(ids.begin(), ids.end());
  for (int id : ids) {
    auto it = listeners_.find(id);
    // A listener removed by an earlier one in this pass is skipped.
    if (it == listeners_.end()) continue;
    // The copy keeps the function alive if the listener removes itself while running.
    auto fn = it->second;
    fn();
  }
}

}  // namespace toolkit
