#include "helpers/number_format.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace app {

namespace {

// Enough digits for the exact expansion of any double: a fraction has at most 1074 digits.
constexpr int kExactDigits = 1100;

}  // namespace

std::string formatFixed(double value, int decimals) {
  if (decimals < 0 || decimals > 20) {
    throw std::invalid_argument("decimals must be between 0 and 20");
  }
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

  // The exact decimal expansion, so that a true half is seen as one (fixed formatting would
  // round it to even) and a value just below a half is never rounded up.
  static thread_local char exact[kExactDigits + 400];
  const auto written = std::to_chars(exact, exact + sizeof exact, std::fabs(value),
                                     std::chars_format::fixed, kExactDigits);
  const std::string_view text(exact, static_cast<std::size_t>(written.ptr - exact));
  const std::size_t point = text.find('.');

  // Keep the integer digits and `decimals` fraction digits, then carry if the next one is 5+.
  std::string digits(text.substr(0, point));
  digits += text.substr(point + 1, static_cast<std::size_t>(decimals));
  if (text[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') {
      digits[i - 1] = '0';
      --i;
    }
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
  std::string out = digits.substr(0, integerDigits);
  if (decimals > 0) out += "." + digits.substr(integerDigits);
  const bool allZero = digits.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !allZero) out.insert(out.begin(), '-');
  return out;
}

double roundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  const std::string text = formatFixed(value, decimals);
  double parsed = 0;
  std::from_chars(text.data(), text.data() + text.size(), parsed);
  return parsed;
}

}  // namespace app
