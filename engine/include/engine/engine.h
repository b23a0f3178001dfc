#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app_abi.h"
#include "engine/engine_project.h"
#include "engine/messaging/binary_messenger.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"

namespace engine {

// What the engine asks of the window system it is shown in. Every member may be empty.
struct EnginePlatform {
  std::function<void()> requestFrame{};  // schedule a frame soon
  std::function<void(std::int32_t cursor)> setCursor{};
  std::function<std::optional<std::string>()> clipboardText{};
  std::function<void(const std::string& text)> setClipboardText{};
  std::function<std::string()> appDataFolder{};
};

struct EngineOptions {
  // The folder relative project paths start from; empty means the running program's folder.
  std::string baseFolder{};
};

// The engine: the loaded app library, its task queue, the native side of its channels and the
// plugin registrars. Lives on the main thread; create, run and destroy it there.
class Engine {
 public:
  // Loads the project's app library. Returns nullptr (the reason goes to the engine trace) when
  // the library is missing, cannot be loaded or lacks the entry symbol.
  static std::unique_ptr<Engine> create(const EngineProject& project, EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Calls the app's entry and then its start with the entry-point arguments. Returns false when
  // the app refuses to run. Runs once; later calls return the first result.
  bool run();
  bool running() const { return running_; }

  // The registrar for a plugin's registration name, one per name. Before run (or after a failed
  // run) it writes "Cannot get plugin registrar on an engine that isn't running; call Run first."
  // to standard error and returns nullptr.
  PluginRegistrar* registrarForPlugin(std::string_view name);

  // Called once, on the main thread, after the next frame the app painted.
  void setNextFrameCallback(std::function<void()> callback);
  // The installed fonts changed: tell the app.
  void reloadSystemFonts();

  // The native side of the channels (plugins).
  BinaryMessenger& messenger();
  TaskRunner& taskRunner() { return tasks_; }

  // Set by the view that shows the engine.
  void setPlatform(EnginePlatform platform) { platform_ = std::move(platform); }

  // The view's side: paint a frame into `bgra`. Returns true when the app painted, and then
  // runs (once) a pending next-frame callback.
  bool drawFrame(std::uint8_t* bgra, std::int32_t width, std::int32_t height, std::int32_t stride,
                 double devicePixelRatio);
  void sendPointer(const OrvellaPointerEvent& event);
  void sendKey(const OrvellaKeyEvent& event);
  void sendTextInput(std::string_view utf8);
  void sendComposingText(std::string_view utf8);
  void sendFocus(bool focused);
  void sendMetrics(std::int32_t width, std::int32_t height, double devicePixelRatio);
  void sendBrightness(bool dark);
  void sendLocales(const std::vector<std::string>& tags);

  const std::string& assetsFolder() const { return assetsFolder_; }

 private:
  class NativeMessenger;
  struct Services;

  struct Key {};

 public:
  explicit Engine(Key);  // for create() only

 private:
  void* library_ = nullptr;
  OrvellaAppCreateFn create_ = nullptr;
  EngineProject project_;
  std::string assetsFolder_;
  std::string tracePath_;
  TaskRunner tasks_;
  EnginePlatform platform_;
  std::unique_ptr<NativeMessenger> messenger_;
  std::unique_ptr<OrvellaEngineServices> services_;
  OrvellaAppCallbacks app_{};
  bool ran_ = false;
  bool running_ = false;
  std::function<void()> nextFrame_;
  std::map<std::string, std::unique_ptr<PluginRegistrar>, std::less<>> registrars_;
};

}  // namespace engine
