#pragma once

#include <string>

#include "plugins/geo/coordinates.h"

namespace app {

// Geohash encoding and spherical distance. Stateless and thread-safe; one shared instance
// serves every point (GeoFirePoint::_util()).
class MathUtils {
 public:
  // The standard geohash of `precision` characters. A coordinate exactly on a cell's midpoint,
  // or NaN, contributes a 0 bit, so (0, 0) encodes as "7zzzzzzzz".
  std::string encode(double latitude, double longitude, int precision) const;
  // kmCalcDistance of the first and the second position.
  double kmDistance(const Coordinates& first, const Coordinates& second) const;
  // Haversine distance in kilometres on a sphere of radius 6367994.65 m, rounded to 3 decimals
  // (halves away from zero). NaN when a coordinate is NaN.
  double kmCalcDistance(double lat1, double lon1, double lat2, double lon2) const;
  // The same, given cosOfLatitude(lat2): for many distances to one position, the same result
  // with one cosine fewer each.
  double kmCalcDistance(double lat1, double lon1, double lat2, double lon2, double cosLat2) const;
  // The cosine of a latitude in degrees, as the distance takes it.
  static double cosOfLatitude(double latitude);
};

// `value` rounded to 3 decimals as its decimal text would be, halves away from zero, for every
// finite value; NaN and infinities pass through.
double roundTo3Decimals(double value);

}  // namespace app
