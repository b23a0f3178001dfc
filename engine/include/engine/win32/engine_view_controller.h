#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "engine/engine.h"
#include "engine/engine_project.h"

namespace engine::win32 {

class EngineView;

// The engine and its view, made together from a project: the engine loads the app library, the
// view is a Win32 child window that runs the engine and shows its frames. Destroying the
// controller shuts the view and the engine down. Main thread only.
class EngineViewController {
 public:
  // Writes "Failed to create view controller." to standard error when the view cannot be made
  // (engine() and view() then tell what is missing).
  EngineViewController(int width, int height, const EngineProject& project);
  ~EngineViewController();
  EngineViewController(const EngineViewController&) = delete;
  EngineViewController& operator=(const EngineViewController&) = delete;

  // nullptr when the app library could not be loaded.
  Engine* engine() const { return engine_.get(); }
  // nullptr when the view could not be created or the app refused to run.
  EngineView* view() const { return view_.get(); }

  // Offers a message of the top-level window to the engine first; a value means the engine
  // handled it and the window must return that result without further processing.
  std::optional<LRESULT> handleTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                                  LPARAM lparam);
  // Produces a new frame even if the app asked for none.
  void forceRedraw();

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<EngineView> view_;
};

// The view: a child window that hands the app a BGRA buffer per frame and translates input.
class EngineView {
 public:
  // nullptr when the window cannot be created or the engine refuses to run.
  static std::unique_ptr<EngineView> create(Engine& engine, int width, int height);
  ~EngineView();
  EngineView(const EngineView&) = delete;
  EngineView& operator=(const EngineView&) = delete;

  HWND nativeWindow() const { return hwnd_; }
  void scheduleFrame();
  void renderNow();
  // Re-reads the light/dark preference and tells the app.
  void updateBrightness();

 private:
  struct Key {};

 public:
  EngineView(Key, Engine& engine);

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void runTasks();
  double devicePixelRatio() const;
  void sendMouse(int phase, LPARAM lparam, WPARAM wparam, double dx = 0, double dy = 0);
  void sendKey(int action, WPARAM wparam, LPARAM lparam);
  void handleComposition(LPARAM lparam);

  Engine& engine_;
  HWND hwnd_ = nullptr;
  HWND parkingParent_ = nullptr;
  bool embedded_ = false;
  bool framePending_ = false;
  bool trackingMouse_ = false;
  WCHAR highSurrogate_ = 0;
  int width_ = 0, height_ = 0;
  double lastDpr_ = 0;
  int32_t cursor_ = 0;
  int buttons_ = 0;
  ULONGLONG lastFrameTick_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  struct WakeRelay;
  std::unique_ptr<WakeRelay> wakeRelay_;
  struct Frame;
  std::unique_ptr<Frame> frame_;
};

}  // namespace engine::win32
