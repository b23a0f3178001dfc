// Runs the toolkit inside the real engine: the loadable app's exported entry creates one
// EmbeddedApp, which drives the event loop from the engine's task runner, paints the binding's
// frames into the engine's buffers, feeds it the engine's input, and carries the app's channels.
// Main thread only, except what the event loop itself allows from other threads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app_abi.h"
#include "engine/app_messenger.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/widgets/binding.h"

namespace toolkit {

class EmbeddedApp;

struct EmbeddedAppCallbacks {
  // The engine started the app with the entry point's arguments: attach the root widget here.
  std::function<void(EmbeddedApp& app, const std::vector<std::string>& args)> onStart{};
  // The engine shuts down; the binding and the loop are still alive while this runs.
  std::function<void(EmbeddedApp& app)> onShutdown{};
};

class EmbeddedApp {
 public:
  // `services` must outlive the app (the engine guarantees it until its destroy callback).
  EmbeddedApp(const OrvellaEngineServices& services, EmbeddedAppCallbacks callbacks);
  ~EmbeddedApp();
  EmbeddedApp(const EmbeddedApp&) = delete;
  EmbeddedApp& operator=(const EmbeddedApp&) = delete;

  EventLoop& loop() { return *loop_; }
  WidgetsBinding& binding() { return *binding_; }
  // The app's side of the named channels to the engine's plugins.
  engine::BinaryMessenger& messenger() { return messenger_; }
  // Folders the engine reports; empty when it reports none.
  const std::string& appDataFolder() const { return appDataFolder_; }
  const std::string& assetsFolder() const { return assetsFolder_; }

  // Fills the engine's callback table with this app's handlers. The table's destroy callback
  // deletes the app, so an app handed over this way must have been made with createOwned.
  void fillCallbacks(OrvellaAppCallbacks& table);

  // The body of an exported entry: makes an app owned by the engine and fills its table.
  // Returns 0, or 1 (with a line on standard error) when the services are unusable.
  static int createOwned(const OrvellaEngineServices* services, OrvellaAppCallbacks* table,
                         EmbeddedAppCallbacks callbacks);

 private:
  struct WakeState;

  void start(const char* const* args, size_t count);
  int frame(uint8_t* bgra, int32_t width, int32_t height, int32_t stride, double dpr);
  void pointer(const OrvellaPointerEvent& event);
  void metrics(int32_t width, int32_t height, double dpr);
  void locales(const char* const* tags, size_t count);
  void scheduleWake(TimePoint deadline);

  const OrvellaEngineServices& services_;
  EmbeddedAppCallbacks callbacks_;
  engine::AppMessenger messenger_;
  std::unique_ptr<EventLoop> loop_;
  std::unique_ptr<LoopScope> loopScope_;
  std::unique_ptr<WidgetsBinding> binding_;
  std::shared_ptr<WakeState> wake_;
  std::string appDataFolder_;
  std::string assetsFolder_;
  int buttons_ = 0;
  bool started_ = false;
};

}  // namespace toolkit
