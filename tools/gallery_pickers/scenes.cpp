/*
 * Builds the picker gallery's scenes. Each scene starts from the same app widget (light and dark
 * themes, a sign-up home page, the country localisations) and then drives its navigator key to
 * push a page or open a dialog that holds one of the pickers. scenes() pairs a scene description
 * (a name, and optionally typed text and locales) with one of the open* actions. onApp hands that
 * pair to gallery_common::withApp, with makeApp as the app factory and itself as the way to reach
 * the navigator from the key. The actions call nav.currentState(), so they depend on the harness
 * running them after the app has built its navigator.
 */
#include "scenes.h"

#include <chrono>
#include <functional>
#include <utility>

#include "packages/pickers/country_code_picker.h"
#include "packages/pickers/date_picker.h"
#include "packages/pickers/place_picker.h"
#include "toolkit/controls/icons.h"
#include "toolkit/input/text_field.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace gallery_pickers {

using namespace toolkit;
using namespace packages::pickers;
using Nav = GlobalKey<NavigatorState>;

namespace {

// Both themes use this primary colour, and each theme's secondary is this colour at 0.3 opacity.
constexpr Color kPrimary{0xFF2884DF};

// Builds the colour scheme from kPrimary, then overrides the scaffold background with white and
// gives every text field an outlined border of radius 28, which the phone field's decoration
// inherits.
ThemeData lightTheme() {
  ThemeData t = ThemeData::fromColorScheme(ColorScheme::light(
      {.primary = kPrimary, .secondary = kPrimary.withOpacity(0.3), .surface = kPrimary}));
  t.scaffoldBackgroundColor = colors::white;
  t.inputDecorationTheme = {.border = {.kind = InputBorderStyle::Kind::outline, .radius = 28}};
  return t;
}

// Matches lightTheme except for the scheme's surface and the scaffold background, so the phone
// field keeps the same outlined shape in both renderings.
ThemeData darkTheme() {
  ThemeData t = ThemeData::fromColorScheme(ColorScheme::dark(
      {.primary = kPrimary, .secondary = kPrimary.withOpacity(0.3), .surface = Color(0xFF1E1E1E)}));
  t.scaffoldBackgroundColor = Color(0xFF121212);
  t.inputDecorationTheme = {.border = {.kind = InputBorderStyle::Kind::outline, .radius = 28}};
  return t;
}

// Passing no style gives an empty override, so the text keeps the theme's style.
WidgetPtr text(std::string s, TextStyleOverride style = {}) {
  return make<Text>({.data = std::move(s), .style = style});
}

// The phone-number form: the dialling-code picker as the number field's prefix.
WidgetPtr phoneScreen() {
  // The dialling-code picker is the decoration's prefix, so it sits inside the field's outlined
  // border. The label is held floated even while the field is empty, and initialSelection "US"
  // fixes which code the prefix shows.
  return make<Scaffold>(
      {
          .appBar = make<AppBar>({.title = text("Phone number")}),
          .body =
              make<Padding>(
                  {
                      .padding = EdgeInsets::all(20),
                      .child =
                          make<Column>(
                              {
                                  .spacing = 20,
                                  .children =
                                      {
                                          text("Sign in with phone number", {.fontSize = 20}),
                                          make<TextField>(
                                              {
                                                  .decoration =
                                                      InputDecoration{
                                                          .labelText = "Phone number",
                                                          .hintText = "Enter your number",
                                                          .floatingLabelBehavior =
                                                              FloatingLabelBehavior::always,
                                                          .prefix =
                                                              make<CountryCodePicker>(
                                                                  {.initialSelection = "US"}),
                                                      },
                                                  .keyboardType = TextInputType::number,
                                              }),
                                      },
                              }),
                  }),
      });
}

// Opens the wheel picker straight over the home page without pushing a route. The current date
// lies inside the 1920-01-01 to 2026-12-16 range, and every date is fixed, so each rendering shows
// the same wheels.
void openDatePicker(const Nav& nav) {
  using namespace std::chrono;
  showWheelDatePicker(navigatorContext(nav),
                      {.minDate = year{1920} / 1 / 1,
                       .maxDate = year{2026} / 12 / 16,
                       .currentDate = year{2008} / 12 / 16,
                       .format = "yyyy-MMMM-dd",
                       .titleBar = {.confirmText = "DONE",
                                    .confirmStyle = {.fontSize = 18, .weight = FontWeight::bold}}});
}

// The phone screen with the country dialog open over it.
void openCountryDialog(const Nav& nav) {
  // The phone screen is pushed first so that the dialog lands above it. showDialog follows at
  // once, without waiting for the route transition.
  nav.currentState()->push(makePageRoute([](BuildContext&) { return phoneScreen(); }));
  showDialog(navigatorContext(nav), {.builder = [](BuildContext&) -> WidgetPtr {
               // The table is passed by address, so the object CountryTable::system() returns has
               // to outlive the dialog.
               return make<CountrySelectDialog>({.table = &CountryTable::system()});
             }});
}

// Opens the place picker at the same coordinates that the settings and screen galleries give their
// signed-in user, with English names and the system place table.
void openPlacePicker(const Nav& nav) {
  nav.currentState()->push(makePageRoute([](BuildContext&) -> WidgetPtr {
    return make<Scaffold>({
        .appBar = make<AppBar>({.title = text("Travel to any country or city")}),
        .body = make<PlacePicker>({.initialLatitude = 13.7563,
                                   .initialLongitude = 100.5018,
                                   .languageCode = "en",
                                   .table = &PlaceTable::system()}),
    });
  }));
}

}  // namespace

// The builder wraps every route's content in limitContentWidth(…, 500), so wide surfaces still
// show a 500-wide column. A scene's .locales must name one of the three supportedLocales.
WidgetPtr makeApp(const Nav& navigator) {
  return make<App>({
      .title = "Orvella Chat",
      .theme = lightTheme(),
      .darkTheme = darkTheme(),
      .navigatorKey = navigator,
      .home = make<Scaffold>({
          .appBar = make<AppBar>({.title = text("Sign up")}),
          .body = make<Center>({.child = text("Create account", {.fontSize = 20})}),
      }),
      .localizationsDelegates = {CountryLocalizations::delegate()},
      .supportedLocales = {{"en", ""}, {"th", ""}, {"kh", ""}},
      .builder = [](BuildContext&,
                    WidgetPtr child) { return limitContentWidth(std::move(child), 500); },
  });
}

namespace {

// withApp needs a function that maps the app's key to a navigator key; here the key already is the
// navigator key, so it is returned unchanged.
const Nav& itself(const Nav& navigator) {
  return navigator;
}

// A scene that starts from the app's home screen and runs `act` through its navigator.
gallery_common::Scene onApp(gallery_common::Scene scene, std::function<void(const Nav&)> act) {
  return gallery_common::withApp<Nav>(std::move(scene), makeApp, itself, std::move(act));
}

}  // namespace

std::vector<gallery_common::Scene> scenes() {
  // Does the same push as openCountryDialog's first step, without the dialog, for the phone_prefix
  // scene.
  auto push = [](const Nav& nav) {
    nav.currentState()->push(makePageRoute([](BuildContext&) { return phoneScreen(); }));
  };
  // Scenes render in this order. The three country scenes share openCountryDialog and differ only
  // in the text typed and, for the Khmer scene, a locale restricted to "kh".
  return {
      onApp({.name = "date_picker"}, openDatePicker),
      onApp({.name = "phone_prefix"}, push),
      onApp({.name = "country_dialog"}, openCountryDialog),
      onApp({.name = "country_search_thai", .typed = "ไทย"}, openCountryDialog),
      onApp({.name = "country_dialog_khmer", .locales = {{"kh", ""}}, .typed = "ថៃ"},
            openCountryDialog),
      onApp({.name = "place_picker"}, openPlacePicker),
      onApp({.name = "place_search", .typed = "bang"}, openPlacePicker),
  };
}

}  // namespace gallery_pickers
