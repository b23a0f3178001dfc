/*
 * Checks md5Hex against fixed digests, including empty input and a multi-byte UTF-8 character, and
 * that the output is lower-case hexadecimal.
 */
#include "packages/os/md5.h"

#include <gtest/gtest.h>

namespace packages::os {
namespace {

TEST(Md5Test, KnownDigestsInLowerCaseHex) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"000000", "670b14728ad9902aecba32e22fa4f6bd"},
      {"123456", "e10adc3949ba59abbe56e057f20f883e"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      // UTF-8 bytes, not UTF-16 units: "ก" is E0 B8 81.
      {"\xE0\xB8\x81", "d7c4437feb0fbc4911040a0dd26cfc25"},
  };
  // The input is appended to the failure message so the failing case is named.
  for (const auto& [text, digest] : cases)
    EXPECT_EQ(md5Hex(text), digest) << text;
}

}  // namespace
}  // namespace packages::os
