/*
 * Encodes a coordinate as a geohash: it halves the longitude and latitude ranges alternately,
 * longitude first, records a 1 when the value lies above the midpoint, and turns every five bits
 * into one base-32 character.
 */
#include "geohash.h"

namespace seed {

std::string geohash(double latitude, double longitude, int precision) {
  static constexpr char kAlphabet[] = "0123456789bcdefghjkmnpqrstuvwxyz";
  double lat[2] = {-90, 90}, lon[2] = {-180, 180};
  std::string out;
  int bits = 0, acc = 0;
  bool even = true;
  while (static_cast<int>(out.size()) < precision) {
    double* range = even ? lon : lat;
    double value = even ? longitude : latitude;
    double mid = (range[0] + range[1]) / 2;
    acc <<= 1;
    if (value > mid) {
      acc |= 1;
      range[0] = mid;
    } else {
      range[1] = mid;
    }
    even = !even;
    if (++bits == 5) {
      out.push_back(kAlphabet[acc]);
      bits = 0;
      acc = 0;
    }
  }
  return out;
}

}  // namespace seed
