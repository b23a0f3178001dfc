// The place picker: a page body that searches the places of the system time-zone table by city
// or country, lists the places nearest to a start position, and closes its route with the chosen
// place (a PickedPlace) as the route's result. Leaving the route otherwise yields nothing.
// Main thread only.
#pragma once

#include <string>

#include "packages/pickers/places.h"
#include "toolkit/widgets/framework/state.h"

namespace packages::pickers {

// The texts the picker shows, given in the app's language.
struct PlacePickerLabels {
  std::string nearbyPlaces = "Nearby places";        // over the list while nothing is searched
  std::string findingPlace = "Finding place...";     // while the table is being read
  std::string noResultsFound = "No results found";   // a search that matched nothing
  std::string unnamedLocation = "Unnamed location";  // a place without a name
  // Under the place marked at the start position; a tap picks it.
  std::string tapHereToSelectThisLocation = "Tap here to select this location";
  std::string searchHint = "Search";
};

class PlacePicker final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    double initialLatitude = 0;
    double initialLongitude = 0;
    // The language of the country names: "th", "kh" / "km" or English.
    std::string languageCode = "en";
    PlacePickerLabels labels{};
    // The table to search; null: PlaceTable::system(), read on a worker thread the first time.
    // Must outlive the picker.
    const PlaceTable* table = nullptr;
    // How many nearby places the list offers while nothing is searched.
    int nearbyCount = 30;
  };
  explicit PlacePicker(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

}  // namespace packages::pickers
