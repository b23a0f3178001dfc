#pragma once

#include <string>

#include "backend/value.h"
#include "plugins/geo/coordinates.h"
#include "plugins/geo/math_utils.h"

namespace app {

// An immutable position (degrees) and the stored form user documents keep of it.
class GeoFirePoint {
 public:
  GeoFirePoint(double latitude, double longitude)
      : latitude_(latitude),
        longitude_(longitude),
        cosLatitude_(MathUtils::cosOfLatitude(latitude)) {}

  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }

  // The shared, stateless helper (made on first use, kept for the process).
  static const MathUtils& _util();

  // The 9-character geohash of the point.
  std::string hash() const;
  // The document database's geo point of the position.
  backend::GeoPoint geoPoint() const { return {latitude_, longitude_}; }
  Coordinates coords() const { return {latitude_, longitude_}; }
  // The stored form: exactly {"geopoint": geo point, "geohash": hash()}.
  backend::Map data() const;
  // Kilometres (3 decimals) from the given position to this point; NaN when any coordinate is.
  double kmDistance(double latitude, double longitude) const;

 private:
  double latitude_;
  double longitude_;
  double cosLatitude_;  // what every distance to this point takes
};

}  // namespace app
