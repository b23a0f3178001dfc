#include "tests/support/screen_fixture.h"

#include <filesystem>
#include <string>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "helpers/image_files.h"
#include "models/app_model.h"
#include "packages/os/preferences.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/widgets/widgets/basic.h"

namespace app::testing {

namespace fs = std::filesystem;

ScreenHarness::ScreenHarness(ScreenHarnessOptions options)
    : options_(std::move(options)), tester_(options_.tester) {
  backend_ = std::make_unique<TestBackend>(tester_.engine(), [this] { return pumpRound(); });
  toolkit::AssetBundle::setDefaultBundle(
      std::make_shared<toolkit::FileAssetBundle>(fs::path(ORVELLA_APP_ASSETS_DIR).parent_path()));
  packages::os::SharedPreferences::configure(backend_->dir() / "prefs.json");
  const backend::Map settings = options_.appSettings.value_or(defaultAppSettings());
  backend_->write(std::string(collections::kAppInfo) + "/" + collections::kAppInfoSettingsDoc,
                  settings);
  AppModel::instance().setAppInfo(settings);
  // Photos from the store show as they do in the app.
  toolkit::ImageLoader::setShared(makeImageLoader(backend_->storage, backend_->dir() / "images"));
}

ScreenHarness::~ScreenHarness() {
  // The tree goes first, so that no screen still listens when the store closes.
  tester_.pumpWidget(toolkit::make<toolkit::SizedBox>({}));
  toolkit::ImageLoader::setShared(nullptr);
  backend_.reset();
}

backend::Map ScreenHarness::defaultAppSettings() {
  return backend::Map{
      {fields::kAndroidAppCurrentVersion, 1},
      {fields::kIosAppCurrentVersion, 1},
      {fields::kAndroidPackageName, "chat.orvella.test"},
      {fields::kIosAppId, "1000000000"},
      {fields::kAppEmail, "support@orvella.test"},
      {fields::kPrivacyPolicyUrl, "https://orvella.test/privacy"},
      {fields::kTermsOfServiceUrl, "https://orvella.test/terms"},
      {fields::kFirebaseServerKey, "test-server-key"},
      {fields::kFreeAccountMaxDistance, 50.0},
      {fields::kEnaAppleAuth, true},
      {fields::kEnaGoogleAuth, true},
      {fields::kEnaFacebookAuth, true},
      {fields::kAgoraAppId, ""},
  };
}

bool ScreenHarness::pumpRound() {
  toolkit::EventLoop& loop = tester_.loop();
  tester_.pump(options_.frameStep);
  // More comes without another thread when a timer is due soon in fake time, or when a frame
  // is waiting (an animation runs on frames) while no answer is on its way to wait for.
  const auto next = loop.nextDeadline();
  const bool timerSoon = next && *next <= loop.now() + std::chrono::seconds(10);
  const bool animating = tester_.engine().frameRequested() && backend_->pendingMessages() == 0;
  return timerSoon || animating;
}

void ScreenHarness::showScreen(toolkit::WidgetPtr screen) {
  tester_.pumpWidget(
      toolkit::make<RestartWidget>({.child = toolkit::make<MyApp>({.home = screen})}));
  const bool built = pumpUntil([&] { return toolkit::find::byWidget(screen).exists(); });
  EXPECT_TRUE(built) << "the screen was not built";
}

bool ScreenHarness::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return backend_->pumpUntil(done, limit);
}

bool ScreenHarness::pumpUntilFound(const toolkit::Finder& finder, std::chrono::milliseconds limit) {
  return pumpUntil([&] { return finder.exists(); }, limit);
}

}  // namespace app::testing
