#pragma once

// Numbers as fixed-decimal text for labels and stored values.

#include <string>

namespace app {

// `value` with exactly `decimals` digits after the point (none and no point for 0), rounded
// from its exact binary value with halves away from zero: 2.5 -> "3", -2.5 -> "-3",
// 0.125 at 2 -> "0.13". A result whose digits are all zero has no minus sign. NaN gives "NaN",
// infinities "Infinity" and "-Infinity". Throws std::invalid_argument unless 0 <= decimals <= 20.
std::string formatFixed(double value, int decimals);

// formatFixed read back as a number (NaN and infinities pass through).
double roundToDecimals(double value, int decimals);

}  // namespace app
