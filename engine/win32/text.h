#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace engine::win32 {

// The Win32 side of engine/utf16.h (malformed input becomes U+FFFD, the rest is kept).
// UTF-16 (count units, or up to the terminator when count is -1) to UTF-8.
std::string toUtf8(const WCHAR* text, int count = -1);
// UTF-8 to UTF-16 in a WCHAR buffer with a terminator (std::wstring is unusable under
// winelib, whose wchar_t is narrower than the C library's).
std::vector<WCHAR> toUtf16(const std::string& text);

}  // namespace engine::win32
