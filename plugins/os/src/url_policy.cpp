/*
 * Decides which URLs may go to the system handler. A forbidden byte, or a length outside 1 to
 * 8192, refuses the URL. Then the lowercased text before the first colon picks the rule: http and
 * https need a host, and mailto needs any text after the colon.
 */
#include "plugins/os/url_policy.h"

#include <string>

namespace plugins::os {
namespace {

constexpr std::size_t kMaxUrlLength = 8192;

// Bytes of 0x80 and above pass, which lets UTF-8 hosts through, while NUL is caught by the <= 0x20
// test.
bool isForbiddenByte(unsigned char c) {
  if (c <= 0x20 || c == 0x7f) return true;  // white space and control characters
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return false;
  }
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// For "//user@host:8443/x" the authority is cut at '/' to "user@host:8443" and past the last '@'
// to "host:8443", which passes; "//user@/x" leaves "" and "//:443/" leaves ":443", so both fail.
bool hasHost(std::string_view afterScheme) {
  if (!afterScheme.starts_with("//")) return false;
  std::string_view authority = afterScheme.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  return !authority.empty() && authority.front() != ':';
}

}  // namespace

bool isLaunchableUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  for (unsigned char c : url) {
    if (isForbiddenByte(c)) return false;
  }
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = asciiLower(url.substr(0, colon));
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") return hasHost(rest);
  if (scheme == "mailto") return !rest.empty();
  return false;
}

}  // namespace plugins::os
