#include "toolkit/input/input_formatter.h"

#include <regex>

#include "toolkit/foundation/text_utils.h"

namespace toolkit {

namespace {

// The part of newValue that an edit inserted, found as what differs between the common prefix
// and common suffix of the two texts.
struct Edit {
  size_t start;   // where old and new first differ
  size_t oldEnd;  // end of the replaced part in the old text
  size_t newEnd;  // end of the inserted part in the new text
};

Edit diff(const std::string& a, const std::string& b) {
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
    ++prefix;
  prefix = text_editing::clampToBoundary(b, prefix);
  prefix = std::min(prefix, text_editing::clampToBoundary(a, prefix));
  size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  // Keep the suffix on character boundaries of both texts.
  while (suffix > 0 && (text_editing::clampToBoundary(b, b.size() - suffix) != b.size() - suffix ||
                        text_editing::clampToBoundary(a, a.size() - suffix) != a.size() - suffix)) {
    --suffix;
  }
  return {prefix, a.size() - suffix, b.size() - suffix};
}

size_t mapIndex(size_t index, const Edit& e, size_t keptLength) {
  if (index <= e.start) return index;
  if (index >= e.newEnd) return index - (e.newEnd - e.start) + keptLength;
  return e.start + keptLength;  // inside the insertion: after what was kept
}

TextInputFormatter filterInserted(std::function<std::string(const std::string&)> keep) {
  return [keep](const TextEditingValue& oldValue, const TextEditingValue& newValue) {
    const Edit e = diff(oldValue.text, newValue.text);
    if (e.newEnd <= e.start) return newValue;  // a pure deletion
    const std::string kept = keep(newValue.text.substr(e.start, e.newEnd - e.start));
    TextEditingValue out;
    out.text = newValue.text.substr(0, e.start) + kept + newValue.text.substr(e.newEnd);
    out.selection = {mapIndex(newValue.selection.base, e, kept.size()),
                     mapIndex(newValue.selection.extent, e, kept.size())};
    if (!newValue.composing.empty()) {
      out.composing = {mapIndex(newValue.composing.start, e, kept.size()),
                       mapIndex(newValue.composing.end, e, kept.size())};
    }
    return out;
  };
}

TextInputFormatter byCharacter(const std::string& pattern, bool allow) {
  auto re = std::make_shared<const std::regex>(pattern, std::regex::ECMAScript);
  return filterInserted([re, allow](const std::string& inserted) {
    std::string kept;
    for (size_t i = 0; i < inserted.size();) {
      const size_t next = text_editing::nextCharacter(inserted, i);
      const std::string ch = inserted.substr(i, next - i);
      if (std::regex_match(ch, *re) == allow) kept += ch;
      i = next;
    }
    return kept;
  });
}

}  // namespace

TextInputFormatter allowCharacters(const std::string& pattern) {
  return byCharacter(pattern, true);
}

TextInputFormatter denyCharacters(const std::string& pattern) {
  return byCharacter(pattern, false);
}

TextInputFormatter limitLength(size_t maxLength) {
  return [maxLength](const TextEditingValue& oldValue, const TextEditingValue& newValue) {
    if (utf16Length(newValue.text) <= maxLength) return newValue;
    const Edit e = diff(oldValue.text, newValue.text);
    // Text over the limit (set by code) may still be shortened.
    if (e.newEnd <= e.start) return newValue;
    const size_t outside =
        utf16Length(newValue.text) -
        utf16Length(std::string_view(newValue.text).substr(e.start, e.newEnd - e.start));
    if (outside >= maxLength) {
      // Already full (or over, set programmatically): the insertion is refused.
      return oldValue;
    }
    const size_t room = maxLength - outside;
    std::string inserted = newValue.text.substr(e.start, e.newEnd - e.start);
    size_t cut = 0;
    size_t units = 0;
    while (cut < inserted.size()) {
      const size_t next = text_editing::nextCharacter(inserted, cut);
      const size_t add = utf16Length(std::string_view(inserted).substr(cut, next - cut));
      if (units + add > room) break;
      units += add;
      cut = next;
    }
    TextEditingValue out;
    out.text =
        newValue.text.substr(0, e.start) + inserted.substr(0, cut) + newValue.text.substr(e.newEnd);
    out.selection = TextSelection::collapsed(e.start + cut);
    return out;
  };
}

TextEditingValue applyFormatters(const std::vector<TextInputFormatter>& formatters,
                                 const TextEditingValue& oldValue, TextEditingValue newValue) {
  for (const auto& f : formatters) {
    if (f) newValue = f(oldValue, newValue);
  }
  return newValue;
}

}  // namespace toolkit
