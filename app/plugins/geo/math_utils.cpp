#include "plugins/geo/math_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace app {

namespace {

constexpr char kBase32[] = "0123456789bcdefghjkmnpqrstuvwxyz";
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kEarthDiameterMetres = 12735989.3;

}  // namespace

std::string MathUtils::encode(double latitude, double longitude, int precision) const {
  std::string hash;
  if (precision <= 0) return hash;
  hash.reserve(static_cast<std::size_t>(precision));
  double latLow = -90, latHigh = 90;
  double lonLow = -180, lonHigh = 180;
  int bit = 0;
  int accumulator = 0;
  while (static_cast<int>(hash.size()) < precision) {
    const bool even = (bit % 2) == 0;
    double& low = even ? lonLow : latLow;
    double& high = even ? lonHigh : latHigh;
    const double value = even ? longitude : latitude;
    const double mid = (low + high) / 2;
    // `>` is false for NaN and for a value on the midpoint: both give a 0 bit.
    if (value > mid) {
      accumulator = (accumulator << 1) | 1;
      low = mid;
    } else {
      accumulator <<= 1;
      high = mid;
    }
    ++bit;
    if (bit % 5 == 0) {
      hash.push_back(kBase32[accumulator]);
      accumulator = 0;
    }
  }
  return hash;
}

double MathUtils::kmDistance(const Coordinates& first, const Coordinates& second) const {
  return kmCalcDistance(first.latitude, first.longitude, second.latitude, second.longitude);
}

double MathUtils::cosOfLatitude(double latitude) {
  return std::cos(latitude * kRadiansPerDegree);
}

double MathUtils::kmCalcDistance(double lat1, double lon1, double lat2, double lon2) const {
  return kmCalcDistance(lat1, lon1, lat2, lon2, cosOfLatitude(lat2));
}

double MathUtils::kmCalcDistance(double lat1, double lon1, double lat2, double lon2,
                                 double cosLat2) const {
  const double sinLat = std::sin((lat1 - lat2) * kRadiansPerDegree / 2);
  const double sinLon = std::sin((lon1 - lon2) * kRadiansPerDegree / 2);
  double h = sinLat * sinLat + cosOfLatitude(lat1) * cosLat2 * sinLon * sinLon;
  // Rounding can push h a hair outside [0, 1] for antipodal points, which would make the
  // square root NaN and drop a real user from discover.
  if (!std::isnan(h)) h = std::clamp(h, 0.0, 1.0);
  const double metres = std::atan2(std::sqrt(h), std::sqrt(1 - h)) * kEarthDiameterMetres;
  return roundTo3Decimals(metres / 1000);
}

double roundTo3Decimals(double value) {
  if (!std::isfinite(value)) return value;
  // Fast path, same result as the text round trip: away from a half, the product's error
  // (far below 1e-6 for any distance on Earth) cannot change the chosen neighbour, and
  // n / 1000.0 is the double nearest to the text "n/1000", as parsing it gives.
  const double scaled = value * 1000;
  if (std::fabs(scaled) < 1e12) {
    const double floor = std::floor(scaled);
    const double fraction = scaled - floor;
    if (std::fabs(fraction - 0.5) > 1e-6) return (fraction < 0.5 ? floor : floor + 1) / 1000;
  }
  // From 2^52 on every double is a whole number: it is its own 3-decimal text.
  if (std::fabs(value) >= 0x1p52) return value;
  char text[64];  // below 2^52: a sign, at most 16 integer digits, the point and 4 decimals
  // The only doubles that sit exactly halfway between two 3-decimal values are odd multiples
  // of 1/16 (x = (2n+1)/2000 must be dyadic). Fixed formatting would round those to even, and a
  // nudge toward the next double can overshoot where doubles are 1/16 apart, so the neighbour
  // away from zero is worked out on the exact text: drop the final 5, add 0.001.
  const double sixteenths = value * 16;  // exact: a power of two
  if (sixteenths == std::floor(sixteenths) && std::fmod(sixteenths, 2.0) != 0) {
    const auto exact = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed,
                                     4);  // "…d.ddd5", no rounding
    // Its third decimal is 2 or 7 (…0625, …1875, …3125, …), so adding 0.001 never carries.
    char* end = exact.ptr - 1;
    ++*(end - 1);
    double parsed = value;
    std::from_chars(text, end, parsed);
    return parsed;
  }
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  double parsed = value;
  std::from_chars(text, written.ptr, parsed);
  return parsed;
}

}  // namespace app
