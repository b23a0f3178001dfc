/*
 * Maps an English country name to its two-letter code using one fixed table, in three passes:
 * exact text, then the same text with ASCII letters lowered, then a substring test in both
 * directions on the lowered forms. Each pass walks the table from the start and returns the first
 * hit, so table order decides which entry wins a loose match.
 */
#include "helpers/country_codes.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// Each byte goes through unsigned char so std::tolower gets a value in its allowed range, even for
// bytes above 127.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& countryCodeTable() {
  // Built once on the first call. The returned reference stays valid for the rest of the program.
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"TH", "Thailand"},     {"VN", "Vietnam"},        {"KH", "Cambodia"},
      {"AU", "Australia"},    {"GB", "United Kingdom"}, {"US", "United States"},
      {"PH", "Philippines"},  {"ID", "Indonesia"},      {"MY", "Malaysia"},
      {"SG", "Singapore"},    {"LA", "Laos"},           {"MM", "Myanmar"},
      {"JP", "Japan"},        {"KR", "South Korea"},    {"IN", "India"},
      {"DE", "Germany"},      {"FR", "France"},         {"CA", "Canada"},
      {"BR", "Brazil"},       {"MX", "Mexico"},         {"ES", "Spain"},
      {"IT", "Italy"},        {"NL", "Netherlands"},    {"SE", "Sweden"},
      {"NO", "Norway"},       {"DK", "Denmark"},        {"FI", "Finland"},
      {"PT", "Portugal"},     {"PL", "Poland"},         {"RU", "Russia"},
      {"CN", "China"},        {"TW", "Taiwan"},         {"HK", "Hong Kong"},
      {"NZ", "New Zealand"},  {"ZA", "South Africa"},   {"AE", "United Arab Emirates"},
      {"SA", "Saudi Arabia"}, {"IL", "Israel"},         {"TR", "Turkey"},
      {"EG", "Egypt"},        {"NG", "Nigeria"},        {"KE", "Kenya"},
      {"AR", "Argentina"},    {"CL", "Chile"},          {"CO", "Colombia"},
      {"PE", "Peru"},
  };
  return table;
}

std::optional<std::string> countryNameToCode(std::string_view countryName) {
  if (countryName.empty()) return std::nullopt;
  const auto& table = countryCodeTable();
  for (const auto& [code, name] : table) {
    if (name == countryName) return code;
  }
  // Only runs after the exact pass misses. For example, "thailand" is lowered and matches
  // "Thailand", giving "TH".
  const std::string wanted = lowerAscii(countryName);
  for (const auto& [code, name] : table) {
    if (lowerAscii(name) == wanted) return code;
  }
  // The containment test works both ways. "Korea" is found inside "south korea" and gives "KR".
  // "United" is inside both "united kingdom" and "united states", and GB wins because it comes
  // first.
  for (const auto& [code, name] : table) {
    const std::string lower = lowerAscii(name);
    if (lower.find(wanted) != std::string::npos || wanted.find(lower) != std::string::npos) {
      return code;
    }
  }
  // Also reached for names such as "Atlantis" that no pass matches.
  return std::nullopt;
}

}  // namespace app
