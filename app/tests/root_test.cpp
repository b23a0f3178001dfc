// The root of the app: which language the toolkit is told, the restart that rebuilds every
// screen while the models keep their data, the content width, and how the first screen looks
// in each language and brightness.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app_root.h"
#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "screens/splash_screen.h"
#include "support/backend_fixture.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace toolkit;
using ::testing::Eq;

// --- Locale choice ----------------------------------------------------------------------------

TEST(AppLocaleResolution, FirstSupportedLanguageMatchElseEnglish) {
  struct Case {
    std::optional<Locale> device;
    std::string chosen;
  };
  const Case cases[] = {
      {Locale{"th", "TH"}, "th"}, {Locale{"en", "GB"}, "en"}, {Locale{"kh", ""}, "kh"},
      {Locale{"km", "KH"}, "en"},  // Khmer by its standard code is not the app's "kh"
      {Locale{"fr", "FR"}, "en"}, {std::nullopt, "en"},
  };
  for (const auto& c : cases) {
    const Locale chosen = appLocaleResolution(c.device, appSupportedLocales());
    EXPECT_EQ(chosen, (Locale{c.chosen, ""})) << (c.device ? c.device->toString() : "none");
  }
  // Deprecated codes are replaced on both sides before comparing.
  EXPECT_EQ(appLocaleResolution(Locale{"iw", "IL"}, {{"en", ""}, {"he", ""}}), (Locale{"he", ""}));
  EXPECT_EQ(appLocaleResolution(Locale{"he", ""}, {{"en", ""}, {"iw", ""}}), (Locale{"iw", ""}));
}

// --- The root in a window ---------------------------------------------------------------------

// The app's real string tables and images, preferences in a temporary file (the same file for
// the whole program), and a held user and settings record as a signed-in start leaves them.
class RootTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    AssetBundle::setDefaultBundle(
        std::make_shared<FileAssetBundle>(fs::path(ORVELLA_APP_ASSETS_DIR).parent_path()));
    static testing::TempDir prefsDir;
    packages::os::SharedPreferences::configure(prefsDir.path() / "prefs.json");
  }

  void setLanguage(WidgetTester& tester, const std::optional<std::string>& code) {
    bool done = false;
    (void)packages::os::SharedPreferences::getInstance().then(
        [&](std::shared_ptr<packages::os::SharedPreferences> p) {
          return (code ? p->setString("language", *code) : p->remove("language")).then([&](bool) {
            done = true;
          });
        });
    for (int i = 0; i < 200 && !done; ++i)
      tester.pump(10ms);
    ASSERT_TRUE(done);
  }

  // Pumps until the first screen has been built under the loaded string table.
  void pumpRoot(WidgetTester& tester) {
    tester.pumpWidget(make<RestartWidget>({.child = make<MyApp>()}));
    for (int i = 0; i < 200 && !find::byType<SplashScreen>().exists(); ++i)
      tester.pump(10ms);
    tester.pump(100ms);
  }
};

TEST_F(RootTest, RestartRebuildsTheScreensAndKeepsTheModels) {
  WidgetTester tester;
  setLanguage(tester, std::nullopt);
  UserModel::instance().replaceUser(User::fromDocument(testing::TestBackend::userDocument("u1")));
  AppModel::instance().setAppInfo({{"app_email", "help@example.org"}});
  pumpRoot(tester);
  ASSERT_TRUE(find::byType<SplashScreen>().exists());
  // The key of the tree under the restart widget: held here, so a new tree's key can never
  // take its address (the address of a state could, once the old state is freed).
  const auto rootKey = [] {
    return find::descendant(
               {.of = find::byType<RestartWidget>(), .matching = find::byType<KeyedSubtree>()})
        .first()
        .widget<KeyedSubtree>()
        .key();
  };
  const KeyPtr firstRoot = rootKey();
  EXPECT_THAT(find::text("Orvella Chat"), findsOneWidget());

  // Waits until the tree under the restart widget is a new one.
  auto pumpUntilRebuilt = [&](const KeyPtr& before) {
    for (int i = 0; i < 200; ++i) {
      tester.pump(10ms);
      if (find::byType<SplashScreen>().exists() && rootKey() != before) break;
    }
  };

  // A language change writes the preference and restarts from any screen's context.
  setLanguage(tester, "th");
  RestartWidget::restartApp(find::byType<SplashScreen>().single());
  pumpUntilRebuilt(firstRoot);
  auto splash = find::byType<SplashScreen>();
  ASSERT_TRUE(splash.exists());
  EXPECT_NE(rootKey(), firstRoot);
  EXPECT_EQ(AppLocalizations::of(splash.single()).translate("lang"), "th");

  // Or from code whose own element is gone, with no context at all.
  const KeyPtr secondRoot = rootKey();
  RestartWidget::restartApp();
  pumpUntilRebuilt(secondRoot);
  ASSERT_TRUE(find::byType<SplashScreen>().exists());
  EXPECT_NE(rootKey(), secondRoot);
  EXPECT_EQ(UserModel::instance().user().userId, "u1");
  EXPECT_EQ(AppModel::instance().appInfo().appEmail, "help@example.org");
  setLanguage(tester, std::nullopt);
}

TEST_F(RootTest, RestartWithoutARootDoesNothing) {
  WidgetTester tester;
  tester.pumpWidget(make<Center>({.child = make<Text>({.data = "alone"})}));
  RestartWidget::restartApp(find::text("alone").single());
  RestartWidget::restartApp();
  tester.pump();
  EXPECT_THAT(find::text("alone"), findsOneWidget());
}

TEST_F(RootTest, ContentStaysAtMostFiveHundredWideAndCentred) {
  WidgetTester tester({.surfaceSize = {1200, 700}});
  setLanguage(tester, std::nullopt);
  pumpRoot(tester);
  const Rect screen = find::byType<SplashScreen>().rect();
  EXPECT_DOUBLE_EQ(screen.width(), 500);
  EXPECT_DOUBLE_EQ(screen.left, 350);
  // What screens size by the window width is the column's width.
  EXPECT_DOUBLE_EQ(contentWidth(find::byType<SplashScreen>().single()), 500);

  tester.setSurfaceSize({400, 700});
  tester.pump();
  EXPECT_DOUBLE_EQ(find::byType<SplashScreen>().rect().width(), 400);
  EXPECT_DOUBLE_EQ(contentWidth(find::byType<SplashScreen>().single()), 400);
}

TEST_F(RootTest, ThemeFollowsThePlatformBrightnessAtBuild) {
  for (auto brightness : {Brightness::light, Brightness::dark}) {
    WidgetTester tester({.brightness = brightness});
    setLanguage(tester, std::nullopt);
    pumpRoot(tester);
    const ThemeData& theme = Theme::of(find::byType<SplashScreen>().single());
    const ThemeData& expected =
        brightness == Brightness::dark ? MyApp::_darkTheme() : MyApp::_lightTheme();
    EXPECT_EQ(theme.brightness, brightness);
    EXPECT_EQ(theme.scaffoldBackgroundColor, expected.scaffoldBackgroundColor);
  }
}

// Renders the first screen for looking at: ORVELLA_APP_SHOTS names the folder to write to.
TEST_F(RootTest, RendersTheFirstScreenInEachLanguageAndBrightness) {
  const char* out = std::getenv("ORVELLA_APP_SHOTS");
  for (const char* code : {"en", "th", "kh"}) {
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      WidgetTester tester({.surfaceSize = {700, 560}, .brightness = brightness});
      setLanguage(tester, code);
      pumpRoot(tester);
      tester.pump(1s);
      const auto& strings = AppLocalizations::of(find::byType<SplashScreen>().single());
      EXPECT_EQ(strings.translate("lang"), code);
      EXPECT_THAT(find::text(strings.translate("app_short_description")), findsOneWidget());
      if (out != nullptr) {
        tester.writePng(std::string(out) + "/splash_" + code +
                        (brightness == Brightness::dark ? "_dark" : "_light") + ".png");
      }
    }
  }
  WidgetTester tester;
  setLanguage(tester, std::nullopt);
}

}  // namespace
}  // namespace app
