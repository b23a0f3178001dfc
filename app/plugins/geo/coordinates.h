#pragma once

namespace app {

// A latitude and longitude pair in degrees, the argument of the distance functions.
struct Coordinates {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const Coordinates&) const = default;
};

}  // namespace app
