/*
 * Adapts Win32 WCHAR buffers to the char16_t conversions of engine/utf16.h by reinterpreting units
 * in place, which the static_assert makes size-compatible.
 */
#include "text.h"

#include <algorithm>
#include <string_view>

#include "engine/utf16.h"

namespace engine::win32 {

static_assert(sizeof(WCHAR) == sizeof(char16_t));

std::string toUtf8(const WCHAR* text, int count) {
  if (!text || count == 0) return {};
  const auto* units = reinterpret_cast<const char16_t*>(text);
  return count < 0 ? utf16ToUtf8(units)
                   : utf16ToUtf8(std::u16string_view(units, static_cast<std::size_t>(count)));
}

std::vector<WCHAR> toUtf16(const std::string& text) {
  const std::u16string units = utf8ToUtf16(text);
  // One extra zero unit terminates the buffer: "ab" gives three WCHARs.
  std::vector<WCHAR> out(units.size() + 1, 0);
  std::copy(units.begin(), units.end(), out.begin());
  return out;
}

}  // namespace engine::win32
