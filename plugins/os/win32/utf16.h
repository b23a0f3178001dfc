#pragma once

// UTF-8 <-> UTF-16 for the Win32 calls. std::u16string, never std::wstring: under winelib
// wchar_t is 2 bytes while the system's C++ library was built for 4-byte wchar_t.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace plugins::os::win32 {

inline std::u16string toUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) throw std::runtime_error("Text is not valid UTF-8");
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      reinterpret_cast<LPWSTR>(out.data()), length);
  return out;
}

inline std::string toUtf8(const char16_t* utf16, int length = -1) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(utf16), length,
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(utf16), length, out.data(), size,
                      nullptr, nullptr);
  if (length < 0 && !out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

inline const WCHAR* wide(const std::u16string& text) {
  return reinterpret_cast<const WCHAR*>(text.c_str());
}

}  // namespace plugins::os::win32
