// gallery_onboarding [--out <folder>]: writes <scene>_<language>_<light|dark>.png for every screen
// of the onboarding road, inside the app's own themes, string tables and content width.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_root.h"
#include "gallery_harness.h"
#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "packages/pickers/country_code_picker.h"
#include "screens/about_screen.h"
#include "screens/app_section_card.h"
#include "screens/blocked_account_screen.h"
#include "screens/phone_number_screen.h"
#include "screens/sign_in_screen.h"
#include "screens/sign_up_screen.h"
#include "screens/splash_screen.h"
#include "screens/update_app_screen.h"
#include "screens/verification_pin_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/widgets/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace toolkit;
using namespace std::chrono_literals;

// The app as the root builds it, with `home` as its first screen.
WidgetPtr appAround(std::function<WidgetPtr()> home) {
  // The App is built from app::MyApp's light and dark themes, the app's navigator and messenger
  // keys, its localization delegates and its locale resolution. ThemeMode::system lets the
  // tester's brightness pick the theme.
  auto application = make<App>({
      .title = "Orvella Chat",
      .theme = app::MyApp::_lightTheme(),
      .darkTheme = app::MyApp::_darkTheme(),
      .themeMode = ThemeMode::system,
      .navigatorKey = app::navigatorKey,
      .messengerKey = app::scaffoldMessengerKey,
      .home = home(),
      .localizationsDelegates = {std::make_shared<const app::_AppLocalizationsDelegate>(),
                                 packages::pickers::CountryLocalizations::delegate()},
      .supportedLocales = app::appSupportedLocales(),
      .localeResolution = app::appLocaleResolution,
      .builder =
          [](BuildContext&, WidgetPtr child) {
            // Every route's content is passed through limitContentWidth with
            // app::kMaxContentWidth, so wide windows such as pin_check_wide render under that
            // limit.
            return limitContentWidth(std::move(child), app::kMaxContentWidth);
          },
  });
  // UserModel::instance() is a singleton that the scope must not own. The no-op deleter keeps the
  // shared_ptr from deleting it when the scope goes away.
  return make<ModelScope<app::UserModel>>(
      {.model = std::shared_ptr<app::UserModel>(&app::UserModel::instance(), [](auto*) {}),
       .child = std::move(application)});
}

// Images decode on worker threads: give them real time to arrive between frames.
void waitForPictures(WidgetTester& tester) {
  // Twenty frames of 16 ms fake time, each followed by 3 ms of real sleep, give worker threads
  // about 60 ms of wall time while the app sees 320 ms pass.
  for (int i = 0; i < 20; ++i) {
    tester.pump(16ms);
    std::this_thread::sleep_for(3ms);
  }
}

void tapKey(WidgetTester& tester, const std::string& key) {
  // The key is matched as a ValueKey. Settling after the tap lets dialogs, pickers and route
  // pushes finish before the next step.
  tester.tap(find::byKey(valueKey(key)));
  gallery_common::settle(tester);
}

// One onboarding screen. `home` builds it fresh for each rendering, act may be empty, and size
// defaults to 500x760.
struct Screen {
  std::string name;
  std::function<WidgetPtr()> home;
  std::function<void(WidgetTester&)> act{};
  Size size{500, 760};
};

std::vector<Screen> screens() {
  // The placeholder image from the app's assets becomes the chosen photo in sign_up_refused.
  const fs::path photo = fs::path(ORVELLA_APP_DIR) / "assets/images/user_placeholder.png";
  return {
      {"splash_failed", [] { return make<app::SplashScreen>(); }},
      {"sign_in", [] { return make<app::SignInScreen>({}); }},
      {"phone_number", [] { return make<app::PhoneNumberScreen>({}); }},
      {"phone_number_refused", [] { return make<app::PhoneNumberScreen>({}); },
       [](WidgetTester& t) { tapKey(t, "phone_continue"); }},
      {"phone_number_codes", [] { return make<app::PhoneNumberScreen>({}); },
       [](WidgetTester& t) { tapKey(t, "dial_code_picker"); }},
      {"pin_check", [] { return make<app::VerificationPinScreen>({.storedPinDigest = "x"}); },
       [](WidgetTester& t) {
         // The three digits are tapped in this order, with a settle after each.
         for (const char* key : {"otp_key_4", "otp_key_2", "otp_key_7"})
           tapKey(t, key);
       }},
      {"pin_check_wide",
       [] { return make<app::VerificationPinScreen>({.storedPinDigest = "x"}); },
       {},
       Size{1280, 720}},
      {"pin_set", [] { return make<app::VerificationPinSetScreen>({.showBackArrow = false}); }},
      {"pin_set_short",
       [] { return make<app::VerificationPinSetScreen>({.showBackArrow = true}); },
       {},
       Size{500, 560}},
      {"sign_up", [] { return make<app::SignUpScreen>({.phoneNumber = "+66812345678"}); }},
      {"sign_up_refused", [] { return make<app::SignUpScreen>({.phoneNumber = "+66812345678"}); },
       [photo](WidgetTester& t) {
         // The photo is set on the state directly. Then the agreement label is tapped and create
         // is tapped, each settled.
         find::byType<app::SignUpScreen>().state<app::SignUpScreenState>().setPhoto(photo);
         tapKey(t, "sign_up_agree_label");
         tapKey(t, "sign_up_create");
       }},
      {"sign_up_birthday", [] { return make<app::SignUpScreen>({.phoneNumber = "+66812345678"}); },
       [](WidgetTester& t) { tapKey(t, "sign_up_birthday"); }},
      {"about", [] { return make<app::AboutScreen>(); }},
      {"update_app", [] { return make<app::UpdateAppScreen>(); }},
      {"blocked_account", [] { return make<app::BlockedAccountScreen>(); }},
      {"app_section_card",
       [] {
         // The card has no screen of its own. It sits in a scrolling Scaffold with 12 of padding
         // so that it can be the app's home.
         return make<Scaffold>(
             {.body = make<SingleChildScrollView>(
                  {.padding = EdgeInsets::all(12), .child = make<app::AppSectionCard>({})})});
       }},
  };
}

// Each screen is repeated for three languages. The 16 screens make 48 scenes and, with light and
// dark, 96 files named like sign_in_th_light.png.
std::vector<gallery_common::Scene> scenes() {
  std::vector<gallery_common::Scene> all;
  for (const Screen& screen : screens()) {
    for (const char* language : {"en", "th", "kh"}) {
      all.push_back({
          .name = screen.name + "_" + language,
          .size = screen.size,
          .locales = {{language, ""}},
          .stage =
              [screen, language = std::string(language)] {
                // The string table follows the language preference, read when the app loads.
                (void)packages::os::SharedPreferences::getInstance().then(
                    [language](std::shared_ptr<packages::os::SharedPreferences> prefs) {
                      return prefs->setString("language", language);
                    });
                return gallery_common::Stage{.root = appAround(screen.home),
                                             .act = [act = screen.act](WidgetTester& tester) {
                                               // Waiting before act lets the first frames and
                                               // pictures arrive before any tap. Waiting again
                                               // after act lets pictures that act brought up decode
                                               // before the harness settles and writes.
                                               waitForPictures(tester);
                                               if (act) act(tester);
                                               waitForPictures(tester);
                                             }};
              },
      });
    }
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  // Assets load from the app's folder on disk. The bundle is set before any scene is built.
  AssetBundle::setDefaultBundle(std::make_shared<FileAssetBundle>(fs::path(ORVELLA_APP_DIR)));
  // One file per run: two runs at once (a test and a person) must not replace each other's.
  const fs::path prefs = fs::temp_directory_path() /
                         ("gallery_onboarding_prefs_" + std::to_string(::getpid()) + ".json");
  // configure comes before run, so each scene's getInstance uses this per-process file.
  packages::os::SharedPreferences::configure(prefs);
  // The app info is set once, before any scene, for the screens that read it.
  app::AppModel::instance().setAppInfo({{"app_email", "support@orvella.example"}});
  const int rc =
      gallery_common::run(argc, argv, "gallery_onboarding", "gallery-onboarding-out", scenes());
  // The file is removed whatever run returned. A failed removal is ignored so that it cannot
  // change the exit code.
  std::error_code ignored;
  fs::remove(prefs, ignored);
  return rc;
}
