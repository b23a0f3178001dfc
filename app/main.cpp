// The app library's entry: the engine calls orvella_app_create, and the app's start sequence
// (app_start.h) runs on the embedder's loop and messenger before the root is shown.
#include <memory>
#include <string>
#include <vector>

#include "app_start.h"
#include "backend/core.h"
#include "engine/app_abi.h"
#include "toolkit/driver/test_driver.h"
#include "toolkit/embedding/embedded_app.h"
#include "toolkit/foundation/start_trace.h"

namespace {

// What the app keeps for the whole run; released at shutdown while the loop still lives.
struct Running {
  app::AppProcess app;
  // Only in test builds started with the driver's setting; stopped first at shutdown.
  std::unique_ptr<toolkit::TestDriver> driver;
};

std::unique_ptr<Running>& process() {
  static std::unique_ptr<Running> instance;
  return instance;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int orvella_app_create(
    const OrvellaEngineServices* services, const char* /*entrypoint*/,
    OrvellaAppCallbacks* callbacks) {
  using toolkit::EmbeddedApp;
  toolkit::traceStartStep("app library entered");
  return EmbeddedApp::createOwned(
      services, callbacks,
      {
          .onStart =
              [](EmbeddedApp& embedded, const std::vector<std::string>&) {
                toolkit::traceStartStep("app start");
                process() = std::make_unique<Running>();
                process()->driver = toolkit::startTestDriverFromEnvironment(embedded.binding());
                (void)process()->app.start({
                    .messenger = &embedded.messenger(),
                    .loop = &embedded.loop(),
                    .binding = &embedded.binding(),
                    .appDataFolder = embedded.appDataFolder(),
                    .assetsFolder = embedded.assetsFolder(),
                    .backendSettingsFile = backend::BackendOptions::settingsFileBesideProgram(),
                });
                toolkit::traceStartStep("app start waits for the backend");
              },
          .onShutdown = [](EmbeddedApp&) { process().reset(); },
      });
}
