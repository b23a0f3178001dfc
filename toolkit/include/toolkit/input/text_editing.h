// The value a text field edits (text, selection, composing range), the controller that holds it
// for a field, and the cursor-movement rules editing uses. Indices are UTF-8 byte offsets into
// the text, always on character boundaries. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace toolkit {

// base is where the selection started, extent where the caret is; equal when collapsed.
struct TextSelection {
  size_t base = 0;
  size_t extent = 0;

  static TextSelection collapsed(size_t offset) { return {offset, offset}; }
  bool isCollapsed() const { return base == extent; }
  size_t start() const { return std::min(base, extent); }
  size_t end() const { return std::max(base, extent); }
  bool operator==(const TextSelection&) const = default;
};

// A byte range [start, end); empty when start == end.
struct TextRange {
  size_t start = 0;
  size_t end = 0;
  bool empty() const { return start >= end; }
  bool operator==(const TextRange&) const = default;
};

struct TextEditingValue {
  std::string text{};
  TextSelection selection{};
  TextRange composing{};  // the IME's text still being composed, shown underlined

  // The value with the selection replaced by `insert` and the caret after it.
  TextEditingValue replaced(TextRange range, const std::string& insert) const;
  bool operator==(const TextEditingValue&) const = default;
};

// Holds a field's value; tells listeners after every change. Owned by the widget state that
// reads the field (shared with the field), or by the field itself when none is given.
class TextEditingController {
 public:
  TextEditingController() = default;
  explicit TextEditingController(std::string text);
  TextEditingController(const TextEditingController&) = delete;
  TextEditingController& operator=(const TextEditingController&) = delete;

  const std::string& text() const { return value_.text; }
  // Replaces the text and puts the caret at its end; clears composing.
  void setText(std::string text);
  const TextSelection& selection() const { return value_.selection; }
  // Clamped to the text and snapped to character boundaries.
  void setSelection(TextSelection selection);
  const TextEditingValue& value() const { return value_; }
  // Indices are clamped and snapped as for setSelection.
  void setValue(TextEditingValue value);
  void clear() { setText({}); }

  int addListener(std::function<void()> listener);
  void removeListener(int id);

 private:
  void notify();
  TextEditingValue value_{};
  std::unordered_map<int, std::function<void()>> listeners_{};
  int nextListener_ = 1;
};

namespace text_editing {

// Snaps a byte index down to the nearest character start (and to the text's size).
size_t clampToBoundary(const std::string& text, size_t index);
// The character boundary before / after `index` (at the ends: the end itself).
size_t previousCharacter(const std::string& text, size_t index);
size_t nextCharacter(const std::string& text, size_t index);
// Word movement as desktop editors do it: left skips spaces and punctuation back to the start of
// the previous word; right skips to the end of the current or next word.
size_t previousWordStart(const std::string& text, size_t index);
size_t nextWordEnd(const std::string& text, size_t index);
// The word (or the run of spaces / punctuation) at `index`, for a double-click.
TextRange wordAt(const std::string& text, size_t index);
// The start and end of the hard line (between '\n's) holding `index`.
size_t lineStart(const std::string& text, size_t index);
size_t lineEnd(const std::string& text, size_t index);

}  // namespace text_editing

}  // namespace toolkit
