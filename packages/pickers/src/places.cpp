/*
 * Reads a tab-separated time-zone table into places, each holding a zone, a city name taken from
 * the zone, a two-letter country code and ISO 6709 coordinates, and answers text and distance
 * queries over them. PlaceTable::load reads zoneTab, or zone1970Tab if zoneTab cannot be opened.
 * For each place it builds a folded search text from the city, the zone and the country's names,
 * stored at the same index as the place. search and nearest rank places by great-circle distance
 * from distanceKm. toPicked and countryOf go through the country table, which is held only by
 * pointer and so must outlive the place table.
 */
#include "packages/pickers/places.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>

#include "search_text.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/text_utils.h"

namespace packages::pickers {

namespace {

using toolkit::Error;
using toolkit::ErrorKind;

// One signed coordinate of `degreeDigits` degree digits followed by minutes and maybe seconds.
std::optional<double> parseCoordinate(std::string_view text, std::size_t degreeDigits,
                                      double limit) {
  // The shortest accepted form is the sign, the degree digits and two minute digits, such as
  // "+1345" for a latitude. This check also keeps the subtraction below from wrapping.
  if (text.size() < 1 + degreeDigits + 2) return std::nullopt;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  const std::string_view digits = text.substr(1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // The digits left after the degrees must be exactly 2 (minutes) or 4 (minutes and seconds). Any
  // other count is rejected.
  const std::size_t rest = digits.size() - degreeDigits;
  if (rest != 2 && rest != 4) return std::nullopt;
  auto number = [&](std::size_t pos, std::size_t len) {
    int v = 0;
    for (std::size_t i = pos; i < pos + len; ++i)
      v = v * 10 + (digits[i] - '0');
    return v;
  };
  const int degrees = number(0, degreeDigits);
  const int minutes = number(degreeDigits, 2);
  const int seconds = rest == 4 ? number(degreeDigits + 2, 2) : 0;
  if (minutes >= 60 || seconds >= 60) return std::nullopt;
  // For example, "+134530" with two degree digits gives 13 + 45/60 + 30/3600 ≈ 13.758.
  const double value = degrees + minutes / 60.0 + seconds / 3600.0;
  // The limit is checked on the unsigned value before the sign is applied, so it bounds both
  // hemispheres: 90 for latitude and 180 for longitude.
  if (value > limit) return std::nullopt;
  return text[0] == '-' ? -value : value;
}

// Takes the text after the last '/' and turns underscores into spaces: "America/New_York" becomes
// "New York". A zone with no '/' is used whole.
std::string cityOfZone(std::string_view zone) {
  std::string city(
      zone.substr(zone.rfind('/') == std::string_view::npos ? 0 : zone.rfind('/') + 1));
  std::replace(city.begin(), city.end(), '_', ' ');
  return city;
}

std::vector<Place> readZoneTable(const std::filesystem::path& file, bool& readable) {
  std::ifstream in(file);
  // readable only reports whether the file opened. A file that opens but has no usable rows still
  // counts as readable and yields an empty list.
  readable = static_cast<bool>(in);
  std::vector<Place> places;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string codes, coordinates, zone;
    // A row needs at least three tab-separated fields. Any fields after the zone are ignored.
    if (!std::getline(fields, codes, '\t') || !std::getline(fields, coordinates, '\t') ||
        !std::getline(fields, zone, '\t')) {
      continue;
    }
    // Strips a trailing carriage return, which only reaches the zone when the zone is the last
    // field on a CRLF line.
    if (!zone.empty() && zone.back() == '\r') zone.pop_back();
    const auto position = parseIso6709(coordinates);
    // zone1970.tab lists every country that shares a zone; the first is where the city is.
    const std::string code = codes.substr(0, codes.find(','));
    // Rows with unparsable coordinates, a code that is not two characters, or an empty zone are
    // skipped without error.
    if (!position || code.size() != 2 || zone.empty()) continue;
    places.push_back({.zone = zone,
                      .city = cityOfZone(zone),
                      .countryCode = code,
                      .latitude = position->first,
                      .longitude = position->second});
  }
  return places;
}

}  // namespace

std::optional<std::pair<double, double>> parseIso6709(std::string_view text) {
  // The search starts at index 1 so the latitude's own sign is not taken as the split.
  // "+1345+10031" splits at 5 into latitude 13.75 and longitude 100 + 31/60 ≈ 100.517.
  const std::size_t split = text.find_first_of("+-", 1);
  if (split == std::string_view::npos) return std::nullopt;
  const auto lat = parseCoordinate(text.substr(0, split), 2, 90);
  const auto lng = parseCoordinate(text.substr(split), 3, 180);
  if (!lat || !lng) return std::nullopt;
  return std::pair{*lat, *lng};
}

// Uses the haversine formula on a sphere of radius 6371 km. Points one degree of latitude apart
// come out at about 111.2 km.
double distanceKm(double lat1, double lng1, double lat2, double lng2) {
  constexpr double kRadians = std::numbers::pi / 180.0;
  constexpr double kEarthRadiusKm = 6371.0;
  const double dLat = (lat2 - lat1) * kRadians;
  const double dLng = (lng2 - lng1) * kRadians;
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * std::sin(dLng / 2) *
                       std::sin(dLng / 2);
  // The min keeps rounding from pushing the asin argument above 1, which would give NaN.
  return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

PlaceTable PlaceTable::load(const CountryTable& countries, const PlaceSources& sources) {
  PlaceTable table;
  table.countries_ = &countries;
  bool readable = false;
  table.places_ = readZoneTable(sources.zoneTab, readable);
  // zone1970Tab is tried only when zoneTab could not be opened, not when zoneTab opened but gave
  // no rows.
  if (!readable) table.places_ = readZoneTable(sources.zone1970Tab, readable);
  if (!readable) {
    throw Error(ErrorKind::io, "cannot read the time-zone table " + sources.zoneTab.string());
  }
  // folded_ is filled in the same order as places_, so folded_[i] always describes places_[i].
  // search depends on this.
  table.folded_.reserve(table.places_.size());
  for (const Place& p : table.places_) {
    std::string text = p.city + "\n" + p.zone;
    // Country names are added only for codes the country table knows, so searching a country name
    // also finds its cities.
    if (const Country* c = countries.findAnyByCode(p.countryCode)) {
      text += "\n" + c->nameEn + "\n" + c->nameTh + "\n" + c->nameKm;
    }
    // The text is folded with the same function as the query, so case and Latin accents do not
    // affect matching.
    table.folded_.push_back(detail::foldForSearch(text));
  }
  return table;
}

// The table is built once, on first call, as a function-local static. If load throws, the
// exception reaches the caller, and C++ retries the initialisation on the next call.
const PlaceTable& PlaceTable::system() {
  static const PlaceTable table = load(CountryTable::system());
  return table;
}

// An empty or whitespace-only query keeps every place. Matches are sorted nearest first from (lat,
// lng), and the stable sort keeps file order among equal distances.
std::vector<const Place*> PlaceTable::search(std::string_view query, double lat, double lng) const {
  const std::string folded = detail::foldForSearch(toolkit::trimWhitespace(query));
  std::vector<std::pair<double, const Place*>> found;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    if (!folded.empty() && folded_[i].find(folded) == std::string::npos) continue;
    const Place& p = places_[i];
    found.emplace_back(distanceKm(lat, lng, p.latitude, p.longitude), &p);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Place*> out;
  out.reserve(found.size());
  for (const auto& [distance, place] : found)
    out.push_back(place);
  return out;
}

// Returns null for an empty table. Because the comparison is strict, the earlier place in file
// order wins a tie.
const Place* PlaceTable::nearest(double lat, double lng) const {
  const Place* best = nullptr;
  double bestDistance = 0;
  for (const Place& p : places_) {
    const double d = distanceKm(lat, lng, p.latitude, p.longitude);
    if (!best || d < bestDistance) {
      best = &p;
      bestDistance = d;
    }
  }
  return best;
}

// countries_ is null only for a table that was not made by load.
const Country* PlaceTable::countryOf(const Place& place) const {
  return countries_ ? countries_->findAnyByCode(place.countryCode) : nullptr;
}

// When the country code is unknown, the raw code stands in for the country name. The city is used
// for the short name, the locality and the city name.
PickedPlace PlaceTable::toPicked(const Place& place, std::string_view languageCode) const {
  const Country* country = countryOf(place);
  return {.shortName = place.city,
          .locality = place.city,
          .latitude = place.latitude,
          .longitude = place.longitude,
          .countryName = country ? country->name(languageCode) : place.countryCode,
          .cityName = place.city};
}

}  // namespace packages::pickers
