#pragma once

#include <string>
#include <string_view>

namespace packages::os {

// The MD5 digest of the bytes of `text` (UTF-8 as given), as 32 lower-case hexadecimal digits.
// Thread-safe.
std::string md5Hex(std::string_view text);

}  // namespace packages::os
