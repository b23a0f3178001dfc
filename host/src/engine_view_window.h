#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "engine/engine_project.h"
#include "engine/win32/engine_view_controller.h"
#include "host_backend.h"
#include "toolkit/foundation/start_trace.h"
#include "win32_window.h"

// The program's main window: starts the engine with the project's app when it is created,
// registers the plugins, shows the engine's view in its client area and appears once the app
// has drawn its first frame. The engine sees every top-level message first.
class EngineViewWindow : public Win32Window {
 public:
  explicit EngineViewWindow(const engine::EngineProject& project);
  ~EngineViewWindow() override;

 protected:
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override {
    return HandleEngineViewWindowMessage(hwnd, message, wparam, lparam);
  }
  bool OnCreate() override { return AttachEngineView(); }
  void OnDestroy() override { DetachEngineView(); }

  // True when the engine and its view run.
  bool AttachEngineView();
  void DetachEngineView();
  LRESULT HandleEngineViewWindowMessage(HWND hwnd, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept;

 private:
  engine::EngineProject project_;
  std::unique_ptr<engine::win32::EngineViewController> engine_view_controller_;
  // The backend bridge plugins registered on the held controller's engine. Destroyed before
  // the controller: they unregister from its messenger.
  std::unique_ptr<HostBackend> backend_;
};

// Shows the window it holds when called; the engine calls it after the first frame.
struct FirstFrameShowCallback {
  Win32Window* window;
  void operator()() const {
    toolkit::traceStartStep("first frame");
    window->ShowHostWindow();
  }
};
