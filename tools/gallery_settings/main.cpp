// gallery_settings [--out <folder>]: writes <scene>_<language>_<light|dark>.png for the location
// step, the passport searched in Thai, the settings screen (its top, the whole list, and scrolled
// to the end) and its show-me and language dialogs, inside the app's themes and string tables.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app_root.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/language_dialog.h"
#include "dialogs/show_me_dialog.h"
#include "gallery_harness.h"
#include "localization/app_localizations.h"
#include "models/user.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "plugins/geo/geo_fire_point.h"
#include "screens/passport_screen.h"
#include "screens/settings_screen.h"
#include "screens/update_location_screen.h"
#include "toolkit/controls/progress.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/input/text_field.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace toolkit;
using gallery_common::Scene;
using gallery_common::Stage;

// Default output folder. main replaces it with the --out value before any scene runs, and
// useLanguage writes its preference files here.
fs::path outFolder = "gallery-settings-out";

// A signed-in user in Bangkok whose settings differ from the defaults, so every control shows
// a value of its own.
void holdUser() {
  // The same coordinates seedPeople gives its signed-in user.
  const app::GeoFirePoint bangkok(13.7563, 100.5018);
  // The fixed timestamps and referral code keep every rendering identical. The nested settings map
  // holds the values the settings screen and its dialogs draw.
  backend::Map doc{
      {app::fields::kUserId, "gallery"},
      {app::fields::kUserPhotoLink, ""},
      {app::fields::kUserFullname, "Malai Srisuk"},
      {app::fields::kUserGender, app::values::kGenderFemale},
      {app::fields::kUserBirthDay, 15},
      {app::fields::kUserBirthMonth, 6},
      {app::fields::kUserBirthYear, 1995},
      {app::fields::kUserSchool, ""},
      {app::fields::kUserJobTitle, ""},
      {app::fields::kUserBio, ""},
      {app::fields::kUserPhoneNumber, "+66812345678"},
      {app::fields::kUserEmail, ""},
      {app::fields::kUserStatus, app::values::kStatusActive},
      {app::fields::kUserLevel, app::values::kLevelUser},
      {app::fields::kUserGeoPoint, bangkok.data()},
      {app::fields::kUserCountry, "Thailand"},
      {app::fields::kUserLocality, "Bangkok"},
      {app::fields::kUserReferralCode, "2ZxTq9LmB"},
      {app::fields::kUserLastLogin, backend::Timestamp{1700000000, 0}},
      {app::fields::kUserRegDate, backend::Timestamp{1700000000, 0}},
      {app::fields::kUserDeviceToken, ""},
      {app::fields::kUserSettings,
       backend::Map{{app::fields::kUserMinAge, 24},
                    {app::fields::kUserMaxAge, 38},
                    {app::fields::kUserShowMe, app::values::kShowMeMale},
                    {app::fields::kUserMaxDistance, 32.5},
                    {app::fields::kUserAlwaysAskPin, true},
                    {app::fields::kUserHideLocation, false}}},
  };
  // The user is built from this document and handed to the model directly, replacing whatever the
  // previous scene left there.
  app::UserModel::instance().replaceUser(app::User::fromDocument(doc));
}

// The string table follows the "language" preference: each language gets a file of its own.
void useLanguage(const std::string& code) {
  // For example, code "th" writes prefs-th.json containing {"language": "th"}. The temporary
  // stream is closed at the end of that statement, so the file is complete before configure points
  // the preferences at it.
  const fs::path file = outFolder / ("prefs-" + code + ".json");
  std::ofstream(file) << R"({"language": ")" << code << R"("})";
  packages::os::SharedPreferences::configure(file);
}

// Builds the root with the app's own themes, global navigator and messenger keys, localisation
// delegate and locale rules. Every stage builds a fresh one, but the keys are globals that each
// scene reuses.
WidgetPtr appWith(WidgetPtr home) {
  return make<App>({
      .title = "Orvella Chat",
      .theme = app::MyApp::_lightTheme(),
      .darkTheme = app::MyApp::_darkTheme(),
      .navigatorKey = app::navigatorKey,
      .messengerKey = app::scaffoldMessengerKey,
      .home = std::move(home),
      .localizationsDelegates = {std::make_shared<const app::_AppLocalizationsDelegate>()},
      .supportedLocales = app::appSupportedLocales(),
      .localeResolution = app::appLocaleResolution,
      .builder =
          [](BuildContext&, WidgetPtr child) {
            // Limits every route's content to the app's maximum content width, as the app does.
            return limitContentWidth(std::move(child), app::kMaxContentWidth);
          },
  });
}

// The screen that opens the settings: a plain page, so that the settings show their back arrow.
WidgetPtr backdrop() {
  return make<Scaffold>({.appBar = make<AppBar>({.title = make<Text>({.data = "Orvella Chat"})}),
                         .body = make<Center>({.child = make<Text>({.data = "Profile"})})});
}

// Checks the navigator first. The page function is moved into the route and called each time the
// route builds.
void pushPage(std::function<WidgetPtr()> page) {
  gallery_common::requireNavigator(app::navigatorKey);
  app::navigatorKey.currentState()->push(
      makePageRoute([page = std::move(page)](BuildContext&) { return page(); }));
}

void openDialog(std::function<WidgetPtr()> dialog) {
  (void)showDialog(app::navigatorKey,
                   {.builder = [dialog = std::move(dialog)](BuildContext&) { return dialog(); }});
}

WidgetPtr settings() {
  return make<app::SettingsScreen>();
}

// One scene per language: the stage selects the language and builds a fresh app around `home`.
std::vector<Scene> inEveryLanguage(const std::string& name, Size size,
                                   std::function<WidgetPtr()> home,
                                   std::function<void(WidgetTester&)> act,
                                   const std::string& typed = {}) {
  // Produces names like "settings_top_th". Each lambda captures its own copy of code, home and
  // act, so it stays valid after the loop.
  std::vector<Scene> scenes;
  for (const std::string code : {"en", "th", "kh"}) {
    scenes.push_back(Scene{
        .name = name + "_" + code,
        .size = size,
        .stage =
            [code, home, act] {
              // The language file and the user are set before appWith builds the app, so its first
              // build reads both.
              useLanguage(code);
              holdUser();
              return Stage{.root = appWith(home()), .act = act};
            },
        .typed = typed,
    });
  }
  return scenes;
}

WidgetPtr showMe() {
  return make<app::ShowMeDialog>();
}
WidgetPtr language() {
  return make<app::LanguageSelectDialog>({});
}

// The settings screen with `dialog` open over it.
void openOverSettings(WidgetTester& tester, WidgetPtr (*dialog)()) {
  // Settling between the push and the dialog lets the settings route build before the dialog opens
  // over it.
  pushPage(settings);
  gallery_common::settle(tester);
  openDialog(dialog);
}

// Taps the radio row of `key` in the open dialog, or the first row not drawn selected when
// `key` is the current one, so that SAVE is enabled afterwards.
void chooseRow(WidgetTester& tester, const std::string& key) {
  using Radio = RadioListTile<std::string>;
  // Settles first so the dialog's radio rows exist before the search.
  gallery_common::settle(tester);
  auto rowOf = [](std::function<bool(const Radio&)> match) {
    return find::byWidgetPredicate("radio row", [match](const Widget& w) {
      auto* radio = dynamic_cast<const Radio*>(&w);
      return radio != nullptr && match(*radio);
    });
  };
  // Matches on the row's value. If no row has that value, it throws rather than tapping nothing.
  Finder row = rowOf([key](const Radio& r) { return r.props.value == key; });
  if (!row.exists()) throw std::runtime_error("no row " + key + " in the dialog");
  // Tapping the already-selected row would change nothing, so the first row whose value differs
  // from the group value is tapped instead. For example, show_me_dialog_chosen asks for
  // kShowMeEveryone while holdUser set kShowMeMale, so that row is tapped directly.
  if (row.widget<Radio>().props.groupValue == key)
    row = rowOf([](const Radio& r) { return r.props.groupValue != r.props.value; }).first();
  tester.tap(row);
}

// The passport once the picker has read the system's place table on its worker thread.
void openPassport(WidgetTester& tester) {
  pushPage([] { return make<app::PassportScreen>(); });
  // Waits up to 500 rounds, about 5 s of real sleep, for the search field to appear. The sleep
  // gives the picker's worker thread real time to load the table.
  for (int i = 0; i < 500 && !find::byType<TextField>().exists(); ++i) {
    gallery_common::settle(tester);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Then pumps 16 ms frames until the spinner is gone, again bounded by 500 rounds.
  for (int i = 0; i < 500 && find::byType<CircularProgressIndicator>().exists(); ++i) {
    tester.pump(std::chrono::milliseconds(16));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Tapping the field focuses it, so the scene's typed text goes into the search.
  tester.tap(find::byType<TextField>());
}

std::vector<Scene> scenes() {
  // Every settings scene pushes the settings over the backdrop, so the settings page shows a back
  // arrow.
  const auto openSettings = [](WidgetTester&) { pushPage(settings); };
  // Groups are flattened in this order, so each scene's three languages stay next to one another.
  std::vector<std::vector<Scene>> groups{
      inEveryLanguage("location_step", {500, 760}, [] { return make<app::UpdateLocationScreen>(); },
                      {}),
      inEveryLanguage("settings_top", {500, 760}, backdrop, openSettings),
      inEveryLanguage("settings_whole", {500, 1000}, backdrop, openSettings),
      inEveryLanguage("settings_scrolled", {500, 760}, backdrop,
                      [](WidgetTester& tester) {
                        pushPage(settings);
                        gallery_common::settle(tester);
                        // Drags up by 1200, enough to scroll the settings list to its end.
                        tester.drag(find::byType<ListView>(), {0, -1200});
                      }),
      inEveryLanguage("show_me_dialog", {500, 760}, backdrop,
                      [](WidgetTester& tester) { openOverSettings(tester, showMe); }),
      inEveryLanguage("show_me_dialog_chosen", {500, 760}, backdrop,
                      [](WidgetTester& tester) {
                        openOverSettings(tester, showMe);
                        chooseRow(tester, app::values::kShowMeEveryone);
                      }),
      inEveryLanguage("language_dialog", {500, 760}, backdrop,
                      [](WidgetTester& tester) { openOverSettings(tester, language); }),
      inEveryLanguage("language_dialog_chosen", {500, 760}, backdrop,
                      [](WidgetTester& tester) {
                        openOverSettings(tester, language);
                        chooseRow(tester, "th");
                      }),
      inEveryLanguage("passport_search_thai", {500, 760}, backdrop, openPassport, "ไทย"),
  };
  std::vector<Scene> all;
  for (auto& group : groups)
    all.insert(all.end(), group.begin(), group.end());
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  // parseOut returns nothing on bad arguments, and main then exits with 2.
  const auto out = gallery_common::parseOut(argc, argv, "gallery_settings", outFolder);
  if (!out) return 2;
  outFolder = *out;
  fs::create_directories(outFolder);
  // Assets are read from files under the app's directory, so the screens find their images on
  // disk.
  AssetBundle::setDefaultBundle(std::make_shared<FileAssetBundle>(fs::path(ORVELLA_APP_DIR)));
  // scenes() is built after outFolder is set, and its stages read outFolder again each time they
  // run.
  return gallery_common::run(argc, argv, "gallery_settings", outFolder, scenes());
}
