/*
 * Runs the app's start sequence on the embedder's messenger and loop. Preferences, assets, crash
 * reporting and the platform clients are set up before the backend opens, so they exist even when
 * the backend fails. If the backend cannot be initialised, a failure screen becomes the root and
 * nothing else is created. Otherwise the backend clients are created into AppProcess::State, which
 * the user model and the image loader then refer to. After that come the error hooks, the location
 * task and the restartable root. The destructor detaches the shared image loader before State
 * releases the clients.
 */
#include "app_start.h"

#include <exception>
#include <utility>

#include "app_root.h"
#include "backend/auth.h"
#include "backend/core.h"
#include "backend/crash.h"
#include "backend/documents.h"
#include "backend/storage.h"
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
#include "toolkit/async/timer.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/foundation/start_trace.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/images/image_loader.h"
#include "toolkit/shell/shell.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/widgets.h"

namespace app {

using namespace toolkit;
namespace fs = std::filesystem;

// The clients sit behind unique_ptr so their addresses stay fixed for the references the user
// model holds. Members are destroyed in reverse order: locationTask first, then storage, documents
// and auth.
struct AppProcess::State {
  std::unique_ptr<backend::Auth> auth;
  std::unique_ptr<backend::Documents> documents;
  std::unique_ptr<backend::Storage> storage;
  // Keeping the Timer here keeps the location task running for as long as the AppProcess exists.
  Timer locationTask;
};

namespace {

// What the user sees when the backend cannot be opened: nothing else can work without it.
WidgetPtr startFailureScreen(const std::string& reason) {
  return make<App>({
      .title = "Orvella Chat",
      .theme = MyApp::_lightTheme(),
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

LocationTaskServices locationServices() {
  return LocationTaskServices{
      .isAuthenticated = [] { return UserModel::instance().auth().currentUser().has_value(); },
      .heldUserSettings = [] { return UserModel::instance().user().settings; },
      .startLocationUpdate =
          [](std::function<void()> onFailure, std::function<void()> onSuccess) {
            // Not awaited: a failure of the update reaches the uncaught-error hook.
            (void)UserModel::instance().updateUserLocation(false, std::move(onFailure),
                                                           std::move(onSuccess));
          },
      .recordError = [](std::exception_ptr error, std::string stack,
                        std::string reason) { app::recordError(error, stack, reason); },
  };
}

}  // namespace

fs::path localAppData(const fs::path& roaming) {
  // For example, …/AppData/Roaming gives …/AppData/Local, and any other folder is returned
  // unchanged.
  if (roaming.filename() == "Roaming") return roaming.parent_path() / "Local";
  return roaming;
}

AppProcess::AppProcess() : state_(std::make_unique<State>()) {}

AppProcess::~AppProcess() {
  // The destructor body runs before State's members are destroyed, so the loader is detached while
  // the storage client still exists.
  ImageLoader::setShared(nullptr);
}

Future<void> AppProcess::start(AppStartEnvironment environment) {
  engine::BinaryMessenger& messenger = *environment.messenger;
  // An empty folder setting falls back to the process's working folder.
  const fs::path roaming =
      environment.appDataFolder.empty() ? fs::current_path() : fs::path(environment.appDataFolder);
  packages::os::SharedPreferences::configure(packages::os::SharedPreferences::defaultFile(roaming));
  if (!environment.assetsFolder.empty()) {
    AssetBundle::setDefaultBundle(std::make_shared<FileAssetBundle>(environment.assetsFolder));
  }
  auto crash = std::make_shared<backend::CrashReporter>(
      messenger, backend::CrashReporter::defaultReportFile(localAppData(roaming)));
  bindCrashReporter(crash);
  AppHelper::bindPlatform({
      .urlLauncher = std::make_shared<packages::os::UrlLauncher>(messenger),
      .share = std::make_shared<packages::os::Share>(messenger),
      .imagePicker = std::make_shared<packages::os::ImagePicker>(messenger),
      .googleSignIn = std::make_shared<packages::signin::GoogleSignIn>(messenger),
      .appleSignIn = std::make_shared<packages::signin::AppleSignIn>(messenger),
  });

  // The failure text is carried out of the catch because C++ forbids co_await inside a handler, so
  // the failure screen is attached after it.
  std::string failure;
  try {
    const auto options = backend::BackendOptions::fromSettingsFile(environment.backendSettingsFile);
    co_await backend::BackendApp::initializeApp(messenger, options);
  } catch (...) {
    failure = describeException(std::current_exception());
  }
  if (!failure.empty()) {
    debugLog("Backend start failed: " + failure);
    // Returning here leaves State empty: no clients, image loader, hooks or location task are
    // created.
    environment.binding->attachRootWidget(startFailureScreen(failure));
    co_return;
  }

  traceStartStep("backend ready");
  State& state = *state_;
  // The clients are created only after initializeApp has succeeded on the same messenger.
  state.auth = std::make_unique<backend::Auth>(messenger);
  state.documents = std::make_unique<backend::Documents>(messenger);
  state.storage = std::make_unique<backend::Storage>(messenger);
  // The user model keeps references into State, which must therefore outlive every use of the
  // model.
  UserModel::instance().init(*state.auth, *state.documents, *state.storage);
  ImageLoader::setShared(makeImageLoader(*state.storage, imageCacheFolder(localAppData(roaming))));

  // The hooks go in before the location task and the root, so failures the task or the screens
  // leave unawaited reach them.
  installErrorHooks(*environment.loop);
  state.locationTask = startLocationTask(locationServices());

  // Wrapping MyApp in RestartWidget is what lets RestartWidget::restartApp rebuild the whole tree
  // later.
  environment.binding->attachRootWidget(make<RestartWidget>({.child = make<MyApp>()}));
  traceStartStep("root attached");
}

}  // namespace app
