// Places of the system time-zone table (one city per zone, with its country and coordinates),
// searchable by city or country.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/pickers/countries.h"

namespace packages::pickers {

// A place the user picked.
struct PickedPlace {
  std::string shortName;    // "Bangkok"
  std::string locality;     // "Bangkok"
  double latitude = 0;      // degrees, north positive
  double longitude = 0;     // degrees, east positive
  std::string countryName;  // "Thailand" (in the picker's language)
  std::string cityName;     // "Bangkok"
  friend bool operator==(const PickedPlace&, const PickedPlace&) = default;
};

// One row of the time-zone table.
struct Place {
  std::string zone;         // "Asia/Bangkok"
  std::string city;         // "Bangkok" (the zone's last part, underscores as spaces)
  std::string countryCode;  // "TH"
  double latitude = 0;
  double longitude = 0;
};

// Parses ISO 6709 "+DDMM+DDDMM" or "+DDMMSS+DDDMMSS" into (latitude, longitude); nothing when
// the text is malformed or out of range.
std::optional<std::pair<double, double>> parseIso6709(std::string_view text);

// Great-circle distance in kilometres.
double distanceKm(double lat1, double lng1, double lat2, double lng2);

struct PlaceSources {
  // zone.tab names one country per zone; zone1970.tab is read when it is missing.
  std::filesystem::path zoneTab = "/usr/share/zoneinfo/zone.tab";
  std::filesystem::path zone1970Tab = "/usr/share/zoneinfo/zone1970.tab";
};

class PlaceTable {
 public:
  // Reads the table; malformed lines are skipped. Throws toolkit::Error(io) when neither file
  // can be read. `countries` gives the country names and must outlive the table.
  static PlaceTable load(const CountryTable& countries, const PlaceSources& sources = {});
  // The system table over CountryTable::system(), loaded on first use. Any thread.
  static const PlaceTable& system();

  const std::vector<Place>& places() const { return places_; }
  // Places whose city, zone or country name (in any of the three languages) contains the query,
  // ignoring case and Latin accents, nearest to (lat, lng) first. An empty query gives every
  // place by distance.
  std::vector<const Place*> search(std::string_view query, double lat, double lng) const;
  // The place nearest to a position, or null when the table is empty.
  const Place* nearest(double lat, double lng) const;
  // The place as the picker hands it out, with the country named in `languageCode`.
  PickedPlace toPicked(const Place& place, std::string_view languageCode) const;
  const Country* countryOf(const Place& place) const;

 private:
  const CountryTable* countries_ = nullptr;
  std::vector<Place> places_;
  std::vector<std::string> folded_;
};

}  // namespace packages::pickers
