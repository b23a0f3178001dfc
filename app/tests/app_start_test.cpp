// The app's own start sequence (as the engine's entry runs it) on a headless engine over a
// temporary backend: the backend opens, the real root comes up and its routing reaches the
// screen the stored state leads to, and a backend that cannot start shows why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app_start.h"
#include "backend/crash.h"
#include "constants/fields.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "screens/home_screen.h"
#include "screens/sign_in_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace toolkit;

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AppStartTest : public testing::ScreenTest {
 protected:
  void TearDown() override {
    // The tree goes before the clients its screens listen through; the harness's own clients
    // and error handlers come back for its teardown.
    tester().pumpWidget(make<SizedBox>({}));
    settle();
    process.reset();
    UserModel::instance().init(backend().auth, backend().db, backend().storage);
    FrameworkErrors::setHandler(std::move(frameworkHandler));
  }

  AppStartEnvironment environment() {
    return {
        .messenger = &backend().appMessenger(),
        .loop = &tester().loop(),
        .binding = &tester().engine().binding(),
        .appDataFolder = roaming().string(),
        .assetsFolder = fs::path(ORVELLA_APP_ASSETS_DIR).parent_path().string(),
        .backendSettingsFile = backend().dir() / "backend_options.json",
    };
  }
  fs::path roaming() { return tester().engine().appDataFolder(); }
  fs::path preferencesFile() { return packages::os::SharedPreferences::defaultFile(roaming()); }
  fs::path crashReports() {
    return backend::CrashReporter::defaultReportFile(localAppData(roaming()));
  }
  void start() {
    process = std::make_unique<AppProcess>();
    started = process->start(environment());
  }
  // The whole start runs in these waits (fonts, store, routing): generous for slow runs.
  bool pumpUntil(const std::function<bool()>& done) {
    return screen.pumpUntil(done, std::chrono::seconds(60));
  }
  bool onlyRoute(const Finder& screen) {
    return screen.exists() && routesOf(tester()).count() == 1;
  }

  // The start installs the app's error hooks; the handler before them comes back at the end.
  FrameworkErrors::Handler frameworkHandler = [] {
    FrameworkErrors::Handler current = FrameworkErrors::setHandler({});
    FrameworkErrors::setHandler(current);
    return current;
  }();
  std::unique_ptr<AppProcess> process;
  Future<void> started = Future<void>::value();
};

TEST_F(AppStartTest, FirstStartOpensTheBackendAndOffersTheSignIn) {
  start();
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byType<SignInScreen>()); }));
  EXPECT_TRUE(started.isCompleted());
  EXPECT_FALSE(started.hasError());
  // Preferences live in the roaming application data, as on the real machine.
  const auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
  EXPECT_EQ(prefs->file(), preferencesFile());
  EXPECT_FALSE(prefs->containsKey("userLogin"));
  // Nothing failed on the way (failures go to the crash reports once the hooks are in).
  EXPECT_EQ(fileText(crashReports()), "");
}

TEST_F(AppStartTest, SavedLoginWithASessionGoesStraightHome) {
  backend().addUser("me",
                    {{fields::kUserPhoneNumber, "+15550100"},
                     {fields::kUserPin, "e10adc3949ba59abbe56e057f20f883e"},
                     {fields::kUserSettings, backend::Map{{fields::kUserMinAge, 18},
                                                          {fields::kUserMaxAge, 100},
                                                          {fields::kUserShowMe, "everyone"},
                                                          {fields::kUserMaxDistance, 50.0},
                                                          {fields::kUserAlwaysAskPin, false},
                                                          {fields::kUserHideLocation, false}}}});
  {
    auto saved = packages::os::SharedPreferences::open(preferencesFile());
    (void)saved->setString("userLogin", "+15550100");
    (void)saved->setBool("pin_session_me", true);
  }
  start();
  ASSERT_TRUE(pumpUntil([&] { return onlyRoute(find::byType<HomeScreen>()); }));
  // The start's own clients hold the user the routing found.
  EXPECT_EQ(UserModel::instance().user().userId, "me");
  EXPECT_EQ(fileText(crashReports()), "");
}

TEST_F(AppStartTest, ABackendThatCannotStartShowsWhy) {
  std::ofstream(backend().dir() / "backend_options.json") << "{ not json";
  start();
  ASSERT_TRUE(pumpUntil([&] {
    return find::textContaining("could not open its data").exists() &&
           find::textContaining("backend_options.json").exists();
  }));
  EXPECT_TRUE(started.isCompleted());
  EXPECT_FALSE(find::byType<SignInScreen>().exists());
}

}  // namespace
}  // namespace app
