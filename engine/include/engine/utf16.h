#pragma once

// UTF-8 <-> UTF-16 for text crossing the Win32 boundary (window text, paths, the clipboard, the
// command line), written once with one rule for bad input: every malformed sequence (bytes that
// are not UTF-8, an overlong form, a surrogate or a value past U+10FFFF encoded in UTF-8, a lone
// UTF-16 surrogate) becomes one U+FFFD per maximal invalid part, and the rest of the text is
// kept. Dropping the whole text, as the system converters do when told to be strict, would turn
// a file name with one bad unit into no file name at all.
//
// Portable and header only: the host, the engine's Win32 view and the plugins' Win32 services
// (built by wineg++ and checked with mingw) all include it. std::u16string rather than
// std::wstring: under winelib wchar_t is 2 bytes while the system's C++ library was built for
// 4-byte wchar_t. Win32 callers cast `c_str()` to `const WCHAR*`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

namespace utf16_detail {

inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace utf16_detail

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // How many continuation bytes follow, and the range the first of them must fall in (which
    // is what rules out overlong forms, surrogates and values past U+10FFFF).
    int count = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      count = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 2, c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 3, c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    ++i;
    bool valid = count > 0;
    for (int k = 0; valid && k < count; ++k) {
      if (i >= text.size()) {
        valid = false;
        break;
      }
      const auto next = static_cast<unsigned char>(text[i]);
      if (next < low || next > high) {
        valid = false;  // this byte starts the next sequence
        break;
      }
      c = (c << 6) | (next & 0x3F);
      low = 0x80, high = 0xBF;
      ++i;
    }
    if (!valid) {
      out += static_cast<char16_t>(kReplacementCharacter);
    } else if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

inline std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      utf16_detail::appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      utf16_detail::appendUtf8(out, kReplacementCharacter);
    } else {
      utf16_detail::appendUtf8(out, unit);
    }
  }
  return out;
}

// A terminated UTF-16 text (a Win32 out parameter), up to its terminator.
inline std::string utf16ToUtf8(const char16_t* text) {
  return text == nullptr ? std::string() : utf16ToUtf8(std::u16string_view(text));
}

}  // namespace engine
