#pragma once

#include "plugins/geo/geo_fire_point.h"

namespace app {

// Makes points; stateless, so any number of them may exist.
class GeoPointFactory {
 public:
  GeoFirePoint point(double latitude, double longitude) const { return {latitude, longitude}; }
};

}  // namespace app
