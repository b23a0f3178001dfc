/*
 * Gives a point its stored form, a 9-character geohash plus a geo point, using one shared
 * MathUtils; each distance reuses the cosine of this point's latitude that the constructor
 * computed.
 */
#include "plugins/geo/geo_fire_point.h"

#include "constants/fields.h"

namespace app {

namespace {
constexpr int kStoredHashPrecision = 9;
}

const MathUtils& GeoFirePoint::_util() {
  static const MathUtils shared;
  return shared;
}

std::string GeoFirePoint::hash() const {
  return _util().encode(latitude_, longitude_, kStoredHashPrecision);
}

backend::Map GeoFirePoint::data() const {
  return backend::Map{{fields::kGeopoint, geoPoint()}, {fields::kGeohash, hash()}};
}

double GeoFirePoint::kmDistance(double latitude, double longitude) const {
  return _util().kmCalcDistance(latitude, longitude, latitude_, longitude_, cosLatitude_);
}

}  // namespace app
