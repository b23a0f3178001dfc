/*
 * Tests the place data: ISO 6709 coordinate parsing, and searching the system PlaceTable by city,
 * country name or zone and by distance from a start position. It also covers loading a table from
 * zone files with bad lines or a missing file, and great-circle distance.
 */
#include "packages/pickers/places.h"

#include <gtest/gtest.h>

#include "toolkit/async/error.h"
#include "toolkit/testing/temp_dir.h"

namespace packages::pickers {
namespace {

TEST(Iso6709, ParsesMinutesAndSecondsAndRefusesMalformedText) {
  struct Case {
    const char* text;
    std::optional<std::pair<double, double>> expected;
  };
  // Signed degrees, then two-digit minutes and optional seconds: +404251 is 40 + 42/60 + 51/3600 ≈
  // 40.714, and -0740023 is -(74 + 23/3600).
  const Case cases[] = {
      {"+1345+10031", std::pair{13.75, 100 + 31 / 60.0}},
      {"-3352+15113", std::pair{-(33 + 52 / 60.0), 151 + 13 / 60.0}},
      {"+404251-0740023", std::pair{40 + 42 / 60.0 + 51 / 3600.0, -(74 + 23 / 3600.0)}},
      {"+0000+00000", std::pair{0.0, 0.0}},
      {"", std::nullopt},
      {"1345+10031", std::nullopt},   // no sign
      {"+1345", std::nullopt},        // no longitude
      {"+1360+10031", std::nullopt},  // 60 minutes
      {"+9100+10031", std::nullopt},  // latitude past the pole
      {"+1345+18100", std::nullopt},  // longitude past 180
      {"+13a5+10031", std::nullopt},  // not a digit
      {"+134+10031", std::nullopt},   // odd digit count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = parseIso6709(c.text);
    // Asserted first so the comparisons below never read an empty optional.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_NEAR(got->first, c.expected->first, 1e-9);
      EXPECT_NEAR(got->second, c.expected->second, 1e-9);
    }
  }
}

TEST(PlaceTable, FindsBangkokWithItsCoordinatesAndCountry) {
  const PlaceTable& table = PlaceTable::system();
  // Each query must put Bangkok first: the city in either case, the country's English and Thai
  // names, and the zone id.
  for (const char* query : {"Bangkok", "bangkok", "Thailand", "ไทย", "Asia/Bangkok"}) {
    SCOPED_TRACE(query);
    const auto found = table.search(query, 0, 0);
    ASSERT_FALSE(found.empty());
    const PickedPlace picked = table.toPicked(*found.front(), "en");
    EXPECT_EQ(picked.cityName, "Bangkok");
    EXPECT_EQ(picked.shortName, "Bangkok");
    EXPECT_EQ(picked.locality, "Bangkok");
    EXPECT_EQ(picked.countryName, "Thailand");
    EXPECT_NEAR(picked.latitude, 13.75, 1e-9);
    EXPECT_NEAR(picked.longitude, 100 + 31 / 60.0, 1e-9);
  }
  // The country name follows the language code given to toPicked.
  EXPECT_EQ(table.toPicked(*table.search("Bangkok", 0, 0).front(), "th").countryName, "ไทย");
  EXPECT_TRUE(table.search("no such city", 0, 0).empty());
}

TEST(PlaceTable, OrdersByDistanceFromTheStartPosition) {
  const PlaceTable& table = PlaceTable::system();
  const Place* near = table.nearest(13.7563, 100.5018);
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->zone, "Asia/Bangkok");
  // An empty query matches every place, nearest first, so its head equals nearest().
  const auto all = table.search("", 13.7563, 100.5018);
  EXPECT_EQ(all.size(), table.places().size());
  EXPECT_EQ(all.front(), near);
  // Spaces in city names come from the zone's underscores.
  const auto ny = table.search("new york", 40.7, -74.0);
  ASSERT_FALSE(ny.empty());
  EXPECT_EQ(ny.front()->city, "New York");
  EXPECT_EQ(table.toPicked(*ny.front(), "en").countryName, "United States");
  // A place in a territory without a dialling code still has its country's name.
  const auto mcMurdo = table.search("McMurdo", 0, 0);
  ASSERT_FALSE(mcMurdo.empty());
  EXPECT_EQ(table.toPicked(*mcMurdo.front(), "en").countryName, "Antarctica");
}

TEST(PlaceTable, SkipsMalformedLinesAndFallsBackToTheOtherTable) {
  toolkit::testing::TempDir dir;
  const CountryTable& countries = CountryTable::system();
  // Only the Bangkok and Paris lines are kept. The comment, bad coordinate, one-field and blank
  // lines are skipped, the CRLF line still yields Europe/Paris, and of "TH,KH" only TH is kept.
  const auto zone1970 = dir.write("zone1970.tab",
                                  "# comment\n"
                                  "TH,KH\t+1345+10031\tAsia/Bangkok\tnorth Vietnam\n"
                                  "KH\tbad\tAsia/Phnom_Penh\n"
                                  "XX\n"
                                  "\n"
                                  "FR\t+4852+00220\tEurope/Paris\r\n");
  // The missing zoneTab makes the load read zone1970Tab instead.
  const PlaceTable table =
      PlaceTable::load(countries, {.zoneTab = dir.path() / "missing.tab", .zone1970Tab = zone1970});
  ASSERT_EQ(table.places().size(), 2u);
  EXPECT_EQ(table.places()[0].countryCode, "TH");
  EXPECT_EQ(table.places()[1].zone, "Europe/Paris");
  EXPECT_EQ(table.toPicked(table.places()[1], "en").countryName, "France");

  try {
    // With neither file present the load fails as an io error.
    PlaceTable::load(countries, {.zoneTab = dir.path() / "a", .zone1970Tab = dir.path() / "b"});
    ADD_FAILURE() << "loaded";
  } catch (const toolkit::Error& e) {
    EXPECT_EQ(e.kind(), toolkit::ErrorKind::io);
  }
}

// At the equator one degree of longitude is about 111 km, so 179.5 and -179.5 must come out under
// 120 km apart.
TEST(Distance, GreatCircle) {
  EXPECT_NEAR(distanceKm(0, 0, 0, 0), 0, 1e-9);
  // Bangkok to Phnom Penh is about 530 km.
  EXPECT_NEAR(distanceKm(13.75, 100.52, 11.55, 104.92), 530, 15);
  // Across the date line is short, not half the world.
  EXPECT_LT(distanceKm(0, 179.5, 0, -179.5), 120);
}

}  // namespace
}  // namespace packages::pickers
