// Text helpers shared by every module. Texts are UTF-8; "characters" of user-visible limits are
// UTF-16 code units, as the platform's text fields count them.
//
// Invalid UTF-8 is never an error here: each maximal ill-formed subsequence (a stray continuation
// byte, a truncated sequence, an overlong or surrogate encoding, a byte F5..FF) stands for one
// U+FFFD REPLACEMENT CHARACTER, i.e. one UTF-16 code unit. Lone UTF-16 surrogates likewise become
// U+FFFD when converted to UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit {

// Number of UTF-16 code units the UTF-8 text takes (code points above U+FFFF count 2).
std::size_t utf16Length(std::string_view utf8);

// The text without leading and trailing white space: ASCII TAB..CR and SPACE, plus U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
// Inner white space and invalid bytes are kept as they are.
std::string trimWhitespace(std::string_view utf8);

// True for the code points trimWhitespace removes.
bool isTrimmableWhitespace(char32_t codePoint);

// UTF-8 -> UTF-16; invalid input becomes U+FFFD (see above).
std::u16string utf8ToUtf16(std::string_view utf8);

// UTF-16 -> UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

// Decodes one code point at utf8[pos]; sets `length` to the bytes consumed (>= 1 while
// pos < size). Returns U+FFFD for an ill-formed subsequence.
char32_t decodeUtf8At(std::string_view utf8, std::size_t pos, std::size_t& length);

// Appends the UTF-8 encoding of `codePoint` (surrogates and values above U+10FFFF become U+FFFD).
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace toolkit
