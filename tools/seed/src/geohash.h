#pragma once

#include <string>

namespace seed {

// The standard geohash; a coordinate exactly on a midpoint gives a 0 bit (0,0 is "7zzzzzzzz").
std::string geohash(double latitude, double longitude, int precision = 9);

}  // namespace seed
