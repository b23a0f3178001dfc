// The app library's entry: the engine calls orvella_app_create, and the app's start sequence
// (app_start.h) runs on the embedder's loop and messenger before the root is shown.
#include <memory>
#include <string>
#include <vector>

#include "app_start.h"
#include "backend/core.h"
#include "engine/app_abi.h"
#include "toolkit/embedding/embedded_app.h"

namespace {

// What the app keeps for the whole run; released at shutdown while the loop still lives.
std::unique_ptr<app::AppProcess>& process() {
  static std::unique_ptr<app::AppProcess> instance;
  return instance;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int orvella_app_create(
    const OrvellaEngineServices* services, const char* /*entrypoint*/,
    OrvellaAppCallbacks* callbacks) {
  using toolkit::EmbeddedApp;
  return EmbeddedApp::createOwned(
      services, callbacks,
      {
          .onStart =
              [](EmbeddedApp& embedded, const std::vector<std::string>&) {
                process() = std::make_unique<app::AppProcess>();
                (void)process()->start({
                    .messenger = &embedded.messenger(),
                    .loop = &embedded.loop(),
                    .binding = &embedded.binding(),
                    .appDataFolder = embedded.appDataFolder(),
                    .assetsFolder = embedded.assetsFolder(),
                    .backendSettingsFile = backend::BackendOptions::settingsFileBesideProgram(),
                });
              },
          .onShutdown = [](EmbeddedApp&) { process().reset(); },
      });
}
