// Input formatters: rules a field applies to every edit (typing, pasting, IME commits) before it
// reaches the controller. Each turns the proposed new value into the value kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/input/text_editing.h"

namespace toolkit {

using TextInputFormatter = std::function<TextEditingValue(const TextEditingValue& oldValue,
                                                          const TextEditingValue& newValue)>;

// Keeps only characters matching `pattern` (an ECMAScript regular expression matched against one
// character at a time, e.g. "[0-9]") in the inserted text; rejected characters are dropped and
// the caret follows what was kept. Throws std::regex_error for a malformed pattern.
TextInputFormatter allowCharacters(const std::string& pattern);
// Drops characters matching `pattern` from inserted text.
TextInputFormatter denyCharacters(const std::string& pattern);
// Refuses growth past `maxLength` UTF-16 code units (what users count as characters); an edit
// that would exceed it is cut to fit, never splitting a character.
TextInputFormatter limitLength(size_t maxLength);

// Applies formatters in order.
TextEditingValue applyFormatters(const std::vector<TextInputFormatter>& formatters,
                                 const TextEditingValue& oldValue, TextEditingValue newValue);

}  // namespace toolkit
