/*
 * UTF-8 and UTF-16 helpers built on one decoder, decodeUtf8At, which reads one code point and its
 * byte length and yields U+FFFD for bad input. UTF-16 length, trimming and conversion to UTF-16
 * all step through text with it, so bad bytes turn into replacements instead of stopping the walk.
 * Encoding goes the other way through appendUtf8, which writes surrogates and values above
 * U+10FFFF as U+FFFD.
 */
#include "toolkit/foundation/text_utils.h"

namespace toolkit {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

// length is 0 only when pos is at or past the end; otherwise it is at least 1, so callers that
// advance by it always move forward.
char32_t decodeUtf8At(std::string_view utf8, std::size_t pos, std::size_t& length) {
  length = 0;
  if (pos >= utf8.size()) return kReplacement;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[pos + i]); };
  const unsigned char lead = byte(0);
  length = 1;
  if (lead < 0x80) return lead;

  std::size_t need;
  char32_t cp;
  // The second byte's allowed range rules out overlong forms, surrogates and > U+10FFFF, so
  // that a bad sequence is cut at its first offending byte (the maximal subpart).
  unsigned char lo = 0x80, hi = 0xBF;
  // Leads 80–C1 (continuations or overlong two-byte forms) and F5–FF (beyond U+10FFFF) reach the
  // last branch and cost one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  // For E2 82 AC, cp goes 0x02, then 0x82, then 0x20AC, with length 3. For E2 41 the second byte
  // fails the range check with length still 1, so 41 is decoded again as its own character.
  for (std::size_t i = 1; i <= need; ++i) {
    // A sequence cut short by the end returns U+FFFD covering only the bytes already read.
    if (pos + i >= utf8.size()) return kReplacement;
    const unsigned char b = byte(i);
    if (i == 1 ? (b < lo || b > hi) : !isContinuation(b)) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
    length = i + 1;
  }
  return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
  // For example, 0x110000 or 0xD800 is written as EF BF BD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    // ASCII runs dominate real text; skip decoding for them.
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
      ++units;
      ++pos;
      continue;
    }
    std::size_t len;
    const char32_t cp = decodeUtf8At(utf8, pos, len);
    // A code point above U+FFFF needs a surrogate pair; U+FFFD from bad bytes counts as one unit.
    units += cp > 0xFFFF ? 2 : 1;
    pos += len;
  }
  return units;
}

bool isTrimmableWhitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

std::string trimWhitespace(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t len;
    const char32_t cp = decodeUtf8At(utf8, begin, len);
    // A replacement from bad bytes is not white space: keep the bad bytes as they are.
    if (!isTrimmableWhitespace(cp)) break;
    begin += len;
  }
  // Scan forward remembering where the last non-space code point ended; simpler and safe with
  // invalid bytes, unlike decoding backwards.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < utf8.size();) {
    std::size_t len;
    const char32_t cp = decodeUtf8At(utf8, pos, len);
    pos += len;
    // Trailing spaces never move end. An all-space text leaves begin at the size, and the result
    // is empty.
    if (!isTrimmableWhitespace(cp)) end = pos;
  }
  return std::string(utf8.substr(begin, end - begin));
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // The byte count bounds the unit count: four bytes give at most two units, and any other decode
  // step gives one.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t len;
    const char32_t cp = decodeUtf8At(utf8, pos, len);
    pos += len;
    // For example, U+1F600 gives v = 0xF600, then 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
    // 0xDE00.
    if (cp > 0xFFFF) {
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char32_t u = utf16[i];
    // A high surrogate forms a pair only when a low one follows; every other unit, a lone low
    // surrogate included, is encoded alone.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else {
      appendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
  }
  return out;
}

}  // namespace toolkit
