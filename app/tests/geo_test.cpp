// Geohash encoding, distance and the stored form of a position.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

#include "constants/fields.h"
#include "plugins/geo/geo_fire_point.h"
#include "plugins/geo/geo_point_factory.h"
#include "plugins/geo/math_utils.h"

namespace app {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct HashCase {
  double latitude;
  double longitude;
  int precision;
  const char* expected;
};

TEST(GeohashTest, EncodesKnownPositions) {
  const HashCase cases[] = {
      // On the midpoint both first bits are 0, not 1.
      {0, 0, 9, "7zzzzzzzz"},
      {13.7563, 100.5018, 9, "w4rqqbr0m"},
      {-90, -180, 9, "000000000"},
      {90, 180, 9, "zzzzzzzzz"},
      {13.7563, 100.5018, 5, "w4rqq"},
      {57.64911, 10.40744, 11, "u4pruydqqvj"},
      // NaN is never greater than a midpoint: every bit of that coordinate is 0.
      {kNaN, kNaN, 9, "000000000"},
      {13.7563, 100.5018, 0, ""},
  };
  const MathUtils util;
  for (const auto& c : cases) {
    EXPECT_EQ(util.encode(c.latitude, c.longitude, c.precision), c.expected)
        << c.latitude << ", " << c.longitude << " precision " << c.precision;
  }
}

struct DistanceCase {
  double lat1, lon1, lat2, lon2;
  double expectedKm;
};

TEST(DistanceTest, HaversineDistanceRoundedToThreeDecimals) {
  const DistanceCase cases[] = {
      {13.7563, 100.5018, 13.7563, 100.5018, 0.0},
      {13.7563, 100.5018, 0, 0, 11136.175},
      {0, 0, 0, 1, 111.142},
      {0, 0, 0, 180, 20005.645},
      // Antipodes: rounding may put the haversine term above 1, which must not give NaN.
      {45, 30, -45, -150, 20005.645},
  };
  const MathUtils util;
  for (const auto& c : cases) {
    const double km = util.kmCalcDistance(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_DOUBLE_EQ(km, c.expectedKm)
        << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    EXPECT_DOUBLE_EQ(util.kmCalcDistance(c.lat2, c.lon2, c.lat1, c.lon1), km) << "symmetric";
    EXPECT_DOUBLE_EQ(util.kmDistance({c.lat1, c.lon1}, {c.lat2, c.lon2}), km);
  }
  EXPECT_TRUE(std::isnan(util.kmCalcDistance(kNaN, 0, 0, 0)));
}

TEST(DistanceTest, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    double expected;
  };
  const Case cases[] = {
      {0.0625, 0.063},    // an exact binary half: formatting alone would give 0.062
      {-0.0625, -0.063},  // away from zero on the negative side too
      {12.1875, 12.188},  // exact half, rounding to even would also go up
      {2.0005, 2.001},    // stored a hair above the half
      {2.0004999, 2.0},  {111.14249, 111.142}, {5.0, 5.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(roundTo3Decimals(c.value), c.expected) << c.value;
  EXPECT_TRUE(std::isnan(roundTo3Decimals(kNaN)));
}

// The tie rule holds at every magnitude, not only for distances on Earth: each exact half is
// given as the double the text of its away-from-zero neighbour parses to.
TEST(DistanceTest, RoundsHalvesAwayFromZeroAtAnyMagnitude) {
  const auto parse = [](const char* text) {
    double parsed = 0;
    std::from_chars(text, text + std::strlen(text), parsed);
    return parsed;
  };
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {1e8 + 0.0625, "100000000.063"},          {-(1e8 + 0.0625), "-100000000.063"},
      {1e12 + 0.1875, "1000000000000.188"},     {0x1p40 + 0.0625, "1099511627776.063"},
      {0x1p48 + 0.0625, "281474976710656.063"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundTo3Decimals(c.value), parse(c.expected)) << std::setprecision(17) << c.value;
  }
  // Whole numbers of any size, up to the largest double, stay as they are.
  for (const double whole :
       {0x1p52, 0x1p60 + 0x1p8, 1e300, -1e300, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest()}) {
    EXPECT_EQ(roundTo3Decimals(whole), whole) << whole;
  }
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(roundTo3Decimals(inf), inf);
  EXPECT_EQ(roundTo3Decimals(-inf), -inf);
}

// The rounding takes a fast arithmetic path away from halves; it must agree with rounding the
// exact decimal text, which is what the stored and compared distances are defined by.
TEST(DistanceTest, FastRoundingAgreesWithTheDecimalText) {
  const auto byText = [](double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    double parsed = 0;
    std::from_chars(text, end.ptr, parsed);
    return parsed;
  };
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<double> kilometres(0, 20100);
  for (int i = 0; i < 200000; ++i) {
    const double value = kilometres(random);
    ASSERT_EQ(roundTo3Decimals(value), byText(value)) << std::setprecision(17) << value;
  }
  // Values one unit in the last place either side of thousandths and of halves.
  for (const double base : {0.0005, 1.0005, 12.3455, 111.1425, 0.001, 7.0}) {
    for (const double value : {std::nextafter(base, 0.0), std::nextafter(base, 1e9)}) {
      if (std::fabs(value * 16 - std::round(value * 16)) == 0) continue;  // exact halves: own rule
      EXPECT_EQ(roundTo3Decimals(value), byText(value)) << std::setprecision(17) << value;
    }
  }
}

TEST(GeoFirePointTest, StoredFormHasTheGeoPointAndItsHashOnly) {
  const GeoFirePoint point = GeoPointFactory().point(13.7563, 100.5018);
  const backend::Map data = point.data();
  ASSERT_EQ(data.size(), 2u);
  ASSERT_NE(data.find(fields::kGeopoint), nullptr);
  EXPECT_EQ(data.find(fields::kGeopoint)->asGeoPoint(), (backend::GeoPoint{13.7563, 100.5018}));
  EXPECT_EQ(data.find(fields::kGeohash)->asString(), "w4rqqbr0m");
  EXPECT_EQ(point.hash(), GeoFirePoint::_util().encode(13.7563, 100.5018, 9));
  EXPECT_EQ(point.coords(), (Coordinates{13.7563, 100.5018}));
  EXPECT_DOUBLE_EQ(point.kmDistance(0, 0), 11136.175);
  EXPECT_EQ(&GeoFirePoint::_util(), &GeoFirePoint(0, 0)._util()) << "one shared helper";
}

}  // namespace
}  // namespace app
