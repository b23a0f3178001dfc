// The app library's entry: the engine calls orvella_app_create, and the start sequence below
// brings up preferences, assets, the backend, the user model, crash reporting and the location
// task before the root is shown.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_root.h"
#include "backend/auth.h"
#include "backend/core.h"
#include "backend/crash.h"
#include "backend/documents.h"
#include "backend/storage.h"
#include "engine/app_abi.h"
#include "helpers/app_helper.h"
#include "helpers/crash_reporting.h"
#include "helpers/image_files.h"
#include "helpers/location_task.h"
#include "models/user_model.h"
#include "packages/os/image_picker.h"
#include "packages/os/preferences.h"
#include "packages/os/share.h"
#include "packages/os/url_launcher.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/error.h"
#include "toolkit/driver/test_driver.h"
#include "toolkit/embedding/embedded_app.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/shell/shell.h"
#include "toolkit/widgets/widgets.h"

namespace {

using namespace toolkit;
namespace fs = std::filesystem;

// What the app keeps for the whole run; released at shutdown while the loop still lives.
struct AppProcess {
  std::unique_ptr<backend::Auth> auth;
  std::unique_ptr<backend::Documents> documents;
  std::unique_ptr<backend::Storage> storage;
  Timer locationTask;
  // Only in test builds started with the driver's setting; stopped first at shutdown.
  std::unique_ptr<TestDriver> driver;
};

std::unique_ptr<AppProcess>& process() {
  static std::unique_ptr<AppProcess> instance;
  return instance;
}

// Crash reports live in the local (not roaming) application data: the engine reports the
// roaming folder, whose sibling is "Local" on Windows.
fs::path localAppData(const fs::path& roaming) {
  if (roaming.filename() == "Roaming") return roaming.parent_path() / "Local";
  return roaming;
}

// What the user sees when the backend cannot be opened: nothing else can work without it.
WidgetPtr startFailureScreen(const std::string& reason) {
  return make<App>({
      .title = "Orvella Chat",
      .theme = app::MyApp::_lightTheme(),
      .themeMode = ThemeMode::light,
      .home = make<Scaffold>({
          .body = make<Center>({
              .child = make<Padding>({
                  .padding = EdgeInsets::all(24),
                  .child = make<Text>({
                      .data = "Orvella Chat could not open its data and cannot start.\n" + reason,
                      .style = {.fontSize = 16},
                      .textAlign = TextAlign::center,
                  }),
              }),
          }),
      }),
  });
}

app::LocationTaskServices locationServices() {
  return app::LocationTaskServices{
      .isAuthenticated = [] { return app::UserModel::instance().auth().currentUser().has_value(); },
      .heldUserSettings = [] { return app::UserModel::instance().user().settings; },
      .startLocationUpdate =
          [](std::function<void()> onFailure, std::function<void()> onSuccess) {
            // Not awaited: a failure of the update reaches the uncaught-error hook.
            (void)app::UserModel::instance().updateUserLocation(false, std::move(onFailure),
                                                                std::move(onSuccess));
          },
      .recordError = [](std::exception_ptr error, std::string stack,
                        std::string reason) { app::recordError(error, stack, reason); },
  };
}

Task startApp(EmbeddedApp& embedded) {
  const fs::path roaming =
      embedded.appDataFolder().empty() ? fs::current_path() : fs::path(embedded.appDataFolder());
  packages::os::SharedPreferences::configure(packages::os::SharedPreferences::defaultFile(roaming));
  if (!embedded.assetsFolder().empty()) {
    AssetBundle::setDefaultBundle(std::make_shared<FileAssetBundle>(embedded.assetsFolder()));
  }
  auto crash = std::make_shared<backend::CrashReporter>(
      embedded.messenger(), backend::CrashReporter::defaultReportFile(localAppData(roaming)));
  app::bindCrashReporter(crash);
  app::AppHelper::bindPlatform({
      .urlLauncher = std::make_shared<packages::os::UrlLauncher>(embedded.messenger()),
      .share = std::make_shared<packages::os::Share>(embedded.messenger()),
      .imagePicker = std::make_shared<packages::os::ImagePicker>(embedded.messenger()),
      .googleSignIn = std::make_shared<packages::signin::GoogleSignIn>(embedded.messenger()),
      .appleSignIn = std::make_shared<packages::signin::AppleSignIn>(embedded.messenger()),
  });

  try {
    const auto options = backend::BackendOptions::fromSettingsFile(
        backend::BackendOptions::settingsFileBesideProgram());
    co_await backend::BackendApp::initializeApp(embedded.messenger(), options);
  } catch (...) {
    const std::string reason = describeException(std::current_exception());
    debugLog("Backend start failed: " + reason);
    embedded.binding().attachRootWidget(startFailureScreen(reason));
    co_return;
  }

  auto& state = *process();
  state.auth = std::make_unique<backend::Auth>(embedded.messenger());
  state.documents = std::make_unique<backend::Documents>(embedded.messenger());
  state.storage = std::make_unique<backend::Storage>(embedded.messenger());
  app::UserModel::instance().init(*state.auth, *state.documents, *state.storage);
  ImageLoader::setShared(
      app::makeImageLoader(*state.storage, app::imageCacheFolder(localAppData(roaming))));

  app::installErrorHooks(embedded.loop());
  state.locationTask = app::startLocationTask(locationServices());

  embedded.binding().attachRootWidget(make<app::RestartWidget>({.child = make<app::MyApp>()}));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int orvella_app_create(
    const OrvellaEngineServices* services, const char* /*entrypoint*/,
    OrvellaAppCallbacks* callbacks) {
  return EmbeddedApp::createOwned(
      services, callbacks,
      {
          .onStart =
              [](EmbeddedApp& embedded, const std::vector<std::string>&) {
                process() = std::make_unique<AppProcess>();
                process()->driver = startTestDriverFromEnvironment(embedded.binding());
                startApp(embedded);
              },
          .onShutdown =
              [](EmbeddedApp&) {
                // The shared loader resolves links through the storage client: it goes first.
                ImageLoader::setShared(nullptr);
                process().reset();
              },
      });
}
