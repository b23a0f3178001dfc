/*
 * Table-driven check of isLaunchableUrl: each case pairs a URL with the expected verdict, and a
 * failure prints the URL.
 */
#include "plugins/os/url_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace plugins::os {
namespace {

// One row of the table: the URL, and whether isLaunchableUrl must accept it.
struct UrlCase {
  std::string url;
  bool launchable;
};

class UrlPolicyTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlPolicyTest, AllowsOnlyWebAndMailLinks) {
  EXPECT_EQ(isLaunchableUrl(GetParam().url), GetParam().launchable) << GetParam().url;
}

// The cases cover mixed-case schemes, ports with user info, non-ASCII host bytes, refused schemes,
// web links without a host, forbidden bytes and the length limit. The explicit length 22 keeps the
// NUL byte and the 'x' after it inside the string, and 20 plus 9000 characters exceed the 8192
// limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlPolicyTest,
    ::testing::Values(
        UrlCase{"https://example.com", true}, UrlCase{"http://example.com/a?b=c#d", true},
        UrlCase{"HTTPS://Example.COM/Path", true}, UrlCase{"https://user@host:8443/x", true},
        UrlCase{"https://example.com/%20encoded", true},
        UrlCase{"https://\xE0\xB8\x81.example/th", true},  // UTF-8 host
        UrlCase{"mailto:someone@example.com?subject=Hi", true},
        // Other schemes the shell would happily run or open.
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"ms-settings:privacy", false}, UrlCase{"C:\\Windows\\system32\\calc.exe", false},
        UrlCase{"calc.exe", false}, UrlCase{"", false}, UrlCase{"https", false},
        // Web links without a host.
        UrlCase{"http:example.com", false}, UrlCase{"https://", false},
        UrlCase{"https:///path", false}, UrlCase{"https://user@/x", false},
        UrlCase{"https://:443/", false}, UrlCase{"mailto:", false},
        // Bytes that would change what a command line or the shell makes of the text.
        UrlCase{" https://example.com", false}, UrlCase{"https://example.com/a b", false},
        UrlCase{"https://example.com/\"&calc", false}, UrlCase{"https://example.com\\..\\x", false},
        UrlCase{"https://example.com/\n", false}, UrlCase{"https://example.com/|more", false},
        UrlCase{std::string("https://example.com/\0x", 22), false},
        UrlCase{"https://example.com/" + std::string(9000, 'a'), false}));

}  // namespace
}  // namespace plugins::os
