#pragma once

// The app's start sequence as the program runs it: preferences, assets, crash reporting, the
// platform clients, the backend, the user model, the shared image loader, the error hooks and
// the location task, then the root. The engine's entry (main.cpp) runs it on the embedder's
// loop and messenger; tests run the same sequence on a headless engine.

#include <filesystem>
#include <memory>
#include <string>

#include "toolkit/async/future.h"

namespace engine {
class BinaryMessenger;
}
namespace toolkit {
class EventLoop;
class WidgetsBinding;
}  // namespace toolkit

namespace app {

// What the start needs from its embedder; everything outlives the AppProcess started on it.
struct AppStartEnvironment {
  engine::BinaryMessenger* messenger = nullptr;  // the plugins (backend, platform) answer here
  toolkit::EventLoop* loop = nullptr;            // the main loop
  toolkit::WidgetsBinding* binding = nullptr;    // the root is attached here
  // The roaming application-data folder; empty: the working folder.
  std::string appDataFolder{};
  // The folder of the app's assets; empty: the default asset bundle stays.
  std::string assetsFolder{};
  // The backend's options; a missing file gives the defaults.
  std::filesystem::path backendSettingsFile{};
};

// What the app keeps for the whole run (the backend clients the user model is bound to, the
// location task). Main thread only; one at a time.
class AppProcess {
 public:
  AppProcess();
  // Releases the shared image loader first (it resolves links through the storage client),
  // then the clients and the location task. Unmount the tree before: the screens' listeners
  // reach the clients through the user model.
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  // Runs the start sequence and attaches the app's root once the backend is open, or a screen
  // that names the reason when it cannot be opened. Completes when a root is attached; never
  // fails (a failure of the backend's start is that screen). Call once.
  toolkit::Future<void> start(AppStartEnvironment environment);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Crash reports and the image cache live in the local (not roaming) application data: the
// engine reports the roaming folder, whose sibling is "Local" on Windows.
std::filesystem::path localAppData(const std::filesystem::path& roaming);

}  // namespace app
