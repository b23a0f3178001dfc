/*
 * Shows a place search page: a search field above either nearby places or search results, each
 * with its distance from an initial position. Without a table in props, PlacePickerState polls the
 * system place table every 16 ms until it is ready or reports an error, and shows a spinner or an
 * error message meanwhile. With no query, the page shows the nearest place as a highlighted tile
 * plus up to nearbyCount places. With a query, it lists every match. Tapping any tile converts the
 * place with toPicked and pops the route with that PickedPlace as its result.
 */
#include "packages/pickers/place_picker.h"

#include <cmath>
#include <cstdio>

#include "system_tables.h"
#include "toolkit/async/timer.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/controls/progress.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"

namespace packages::pickers {

using namespace toolkit;
using namespace std::chrono_literals;

namespace {

// Uses four decimals, so (48.85661, 2.35222) gives "48.8566, 2.3522".
std::string coordinates(double lat, double lng) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f, %.4f", lat, lng);
  return buffer;
}

std::string distanceText(double km) {
  char buffer[32];
  if (km < 10) {
    std::snprintf(buffer, sizeof buffer, "%.1f km", km);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.0f km", km);
  }
  return buffer;
}

class PlacePickerState final : public State<PlacePicker> {
 public:
  // A table from props is used as it is. Otherwise loading starts now, and the page renders in its
  // waiting state.
  void initState() override {
    table_ = widget().props.table;
    if (!table_) poll();
  }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    const Color muted = theme.colorScheme.onSurface.withOpacity(0.6);

    WidgetList children;
    // The field is disabled until a table exists, so query_ can only change once there is
    // something to search.
    children.push_back(make<Padding>({
        .padding = EdgeInsets::fromLTRB(16, 12, 16, 8),
        .child = make<TextField>({
            .decoration =
                InputDecoration{
                    .hintText = p.labels.searchHint,
                    .prefixIcon = make<Icon>({.icon = Icons::search}),
                    .border =
                        InputBorderStyle{.kind = InputBorderStyle::Kind::outline, .radius = 28},
                    .isDense = true,
                },
            // The page is for searching: typing starts at once.
            .autofocus = true,
            .enabled = table_ != nullptr,
            .onChanged = [this](const std::string& text) { setState([&] { query_ = text; }); },
        }),
    }));

    // Without a table, the page shows either a spinner while waiting, or an error icon with
    // noResultsFound once error_ is set.
    if (!table_) {
      children.push_back(make<Padding>({
          .padding = EdgeInsets::all(24),
          .child = make<Column>({
              .mainAxisSize = MainAxisSize::min,
              .spacing = 16,
              .children = {error_.empty()
                               ? WidgetPtr(make<CircularProgressIndicator>({}))
                               : WidgetPtr(make<Icon>({.icon = Icons::errorOutline,
                                                       .color = theme.colorScheme.error})),
                           make<Text>({.data = error_.empty() ? p.labels.findingPlace
                                                              : p.labels.noResultsFound,
                                       .style = {.color = muted}})},
          }),
      }));
      return make<Column>(
          {.crossAxisAlignment = CrossAxisAlignment::stretch, .children = std::move(children)});
    }

    const bool searching = !query_.empty();
    if (!searching) {
      // The highlighted place is the one nearest the initial position, and it is shown only while
      // the query is empty.
      if (const Place* marked = table_->nearest(p.initialLatitude, p.initialLongitude)) {
        children.push_back(markedPlace(theme, *marked));
      }
      children.push_back(make<Padding>({
          .padding = EdgeInsets::fromLTRB(16, 12, 16, 4),
          .child =
              make<Text>({.data = p.labels.nearbyPlaces,
                          .style = {.fontSize = 14, .weight = FontWeight::bold, .color = muted}}),
      }));
    }
    auto found = table_->search(query_, p.initialLatitude, p.initialLongitude);
    // Only the nearby list is trimmed, keeping the first nearbyCount entries in the order search
    // returned them. A negative count counts as 0, and search results are never trimmed.
    if (!searching && found.size() > static_cast<std::size_t>(std::max(0, p.nearbyCount))) {
      found.resize(static_cast<std::size_t>(std::max(0, p.nearbyCount)));
    }
    if (found.empty()) {
      children.push_back(make<Padding>({
          .padding = EdgeInsets::all(24),
          .child = make<Text>({.data = p.labels.noResultsFound,
                               .style = {.color = muted},
                               .textAlign = TextAlign::center}),
      }));
    } else {
      children.push_back(
          make<Expanded>({.child = make<ListView>({
                              .itemExtent = 64,
                              .itemCount = static_cast<int>(found.size()),
                              .itemBuilder = [this, found](BuildContext&, int i) -> WidgetPtr {
                                return placeTile(*found[static_cast<std::size_t>(i)]);
                              },
                          })}));
    }
    return make<Column>(
        {.crossAxisAlignment = CrossAxisAlignment::stretch, .children = std::move(children)});
  }

 private:
  void poll() {
    // Returns null while the table is still loading. It may fill error_ instead.
    table_ = detail::systemPlacesIfReady(error_);
    // Once loading has ended either way, the timer stops and any error is logged a single time.
    if (table_ || !error_.empty()) {
      timer_.cancel();
      if (!error_.empty()) debugLog("Place picker: " + error_);
      return;
    }
    // A poll that runs from the timer's own tick sees the timer active, so it never starts a
    // second one.
    if (!timer_.isActive()) {
      timer_ = Timer::periodic(16ms, whenMounted([this] {
                                 poll();
                                 // setState runs only on the tick that ends the loading, not every
                                 // 16 ms.
                                 if (table_ || !error_.empty()) setState();
                               }));
    }
  }

  std::string nameOf(const Place& place) const {
    // A place with no city shows the caller's unnamedLocation label.
    return place.city.empty() ? widget().props.labels.unnamedLocation : place.city;
  }

  std::string countryOf(const Place& place) const {
    const Country* c = table_->countryOf(place);
    // Shows the country name in the props' language, or the raw country code when the table has no
    // matching country.
    return c ? c->name(widget().props.languageCode) : place.countryCode;
  }

  WidgetPtr markedPlace(const ThemeData& theme, const Place& place) {
    const auto& p = widget().props;
    return make<Container>({
        .decoration = BoxDecoration{.color = theme.colorScheme.primary.withOpacity(0.08),
                                    .borderRadius = BorderRadius::circular(12)},
        .margin = EdgeInsets::symmetric(16, 4),
        .child = make<ListTile>({
            .leading = make<Icon>(
                {.icon = Icons::locationOn, .size = 32, .color = theme.colorScheme.primary}),
            .title = make<Text>({.data = nameOf(place) + ", " + countryOf(place),
                                 .style = {.weight = FontWeight::bold}}),
            .subtitle = make<Text>({.data = p.labels.tapHereToSelectThisLocation,
                                    .style = {.color = theme.colorScheme.primary}}),
            .onTap = [this, &place] { choose(place); },
        }),
    });
  }

  WidgetPtr placeTile(const Place& place) {
    const auto& p = widget().props;
    const double km =
        distanceKm(p.initialLatitude, p.initialLongitude, place.latitude, place.longitude);
    return make<ListTile>({
        .leading = make<Icon>({.icon = Icons::place}),
        .title =
            make<Text>({.data = nameOf(place), .overflow = TextOverflow::ellipsis, .maxLines = 1}),
        .subtitle = make<Text>(
            {.data = countryOf(place) + " · " + coordinates(place.latitude, place.longitude),
             .overflow = TextOverflow::ellipsis,
             .maxLines = 1}),
        .trailing = make<Text>({.data = distanceText(km), .style = {.fontSize = 12}}),
        .onTap = [this, &place] { choose(place); },
    });
  }

  void choose(const Place& place) {
    PickedPlace picked = table_->toPicked(place, widget().props.languageCode);
    // A picked place with no short name gets the unnamedLocation label, so the opener always
    // receives some name.
    if (picked.shortName.empty()) picked.shortName = widget().props.labels.unnamedLocation;
    // The route's result is the PickedPlace. Without a route or navigator, the tap does nothing.
    if (Route* route = routeOf(context()); route && route->navigator()) {
      route->navigator()->removeRoute(*route, std::move(picked));
    }
  }

  // Null while the system table is still loading or after it failed. Not owned.
  const PlaceTable* table_ = nullptr;
  std::string error_;
  std::string query_;
  // Active only while the picker is waiting for the system table.
  Timer timer_;
};

}  // namespace

std::unique_ptr<StateBase> PlacePicker::createState() const {
  return std::make_unique<PlacePickerState>();
}

}  // namespace packages::pickers
