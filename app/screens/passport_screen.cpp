/*
 * Builds the passport page as a scaffold. Its app bar shows the translated title, and its body is
 * the place picker, started at the signed-in user's stored geo point, with its language code and
 * every label taken from the app's translations.
 */
#include "screens/passport_screen.h"

#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "packages/pickers/place_picker.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;

WidgetPtr PassportScreen::build(BuildContext& context) const {
  const AppLocalizations& i18n = AppLocalizations::of(context);
  // The stored position is read on each build and only seeds the picker's initial latitude and
  // longitude.
  const backend::GeoPoint start = UserModel::instance().user().geoPoint;
  return make<Scaffold>({
      .appBar = make<AppBar>(
          {.title = make<Text>({.data = i18n.translate("travel_to_any_country_or_city")})}),
      .body = make<packages::pickers::PlacePicker>({
          .initialLatitude = start.latitude,
          .initialLongitude = start.longitude,
          .languageCode = i18n.translate("lang"),
          .labels =
              {
                  .nearbyPlaces = i18n.translate("nearby_places"),
                  .findingPlace = i18n.translate("finding_place"),
                  .noResultsFound = i18n.translate("no_results_found"),
                  .unnamedLocation = i18n.translate("unnamed_location"),
                  .tapHereToSelectThisLocation = i18n.translate("tap_here_to_select_this_location"),
              },
      }),
  });
}

}  // namespace app
