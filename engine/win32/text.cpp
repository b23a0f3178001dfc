#include "text.h"

namespace engine::win32 {

std::string toUtf8(const WCHAR* text, int count) {
  if (!text || count == 0) return {};
  int size =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, count, out.data(), size, nullptr,
                      nullptr);
  if (count == -1 && !out.empty()) out.pop_back();
  return out;
}

std::vector<WCHAR> toUtf16(const std::string& text) {
  int size = text.empty() ? 0
                          : MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                                static_cast<int>(text.size()), nullptr, 0);
  std::vector<WCHAR> out(static_cast<size_t>(size > 0 ? size : 0) + 1, 0);
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  }
  return out;
}

}  // namespace engine::win32
