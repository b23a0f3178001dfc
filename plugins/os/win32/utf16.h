#pragma once

// The Win32 calls' side of engine/utf16.h: the one conversion, where malformed input becomes
// U+FFFD and the rest is kept.
#include <windows.h>

#include <string>
#include <string_view>

#include "engine/utf16.h"

namespace plugins::os::win32 {

inline std::u16string toUtf16(std::string_view utf8) {
  return engine::utf8ToUtf16(utf8);
}

// UTF-16 of `length` units, or up to the terminator when `length` is -1.
inline std::string toUtf8(const char16_t* utf16, int length = -1) {
  if (utf16 == nullptr) return {};
  return length < 0
             ? engine::utf16ToUtf8(utf16)
             : engine::utf16ToUtf8(std::u16string_view(utf16, static_cast<std::size_t>(length)));
}

inline const WCHAR* wide(const std::u16string& text) {
  return reinterpret_cast<const WCHAR*>(text.c_str());
}

}  // namespace plugins::os::win32
