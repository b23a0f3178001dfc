#include "engine_view_window.h"

#include "local_app_data.h"
#include "plugin_registrant.h"
#include "toolkit/foundation/start_trace.h"

EngineViewWindow::EngineViewWindow(const engine::EngineProject& project) : project_(project) {}

EngineViewWindow::~EngineViewWindow() {
  // The plugins, then the engine and its view, all before the base destroys the window they
  // live in.
  backend_.reset();
  engine_view_controller_.reset();
}

bool EngineViewWindow::AttachEngineView() {
  if (!Win32Window::OnCreate()) return false;

  RECT frame = QueryClientArea();
  toolkit::traceStartStep("engine creating");
  auto controller = std::make_unique<engine::win32::EngineViewController>(
      frame.right - frame.left, frame.bottom - frame.top, project_);
  // Plugins registered on the engine about to be replaced go with it.
  backend_.reset();
  engine_view_controller_ = std::move(controller);
  if (!engine_view_controller_->engine() || !engine_view_controller_->view()) return false;
  toolkit::traceStartStep("engine running");

  // The engine's task queue takes posts from any thread, the plugins' workers included.
  engine::TaskRunner& tasks = engine_view_controller_->engine()->taskRunner();
  backend_ = std::make_unique<HostBackend>(
      LocalAppDataFolder(), [&tasks](std::function<void()> task) { tasks.post(std::move(task)); });
  RegisterAllPlugins(engine_view_controller_->engine(), *backend_);
  toolkit::traceStartStep("plugins registered");
  EmbedChildContent(engine_view_controller_->view()->nativeWindow());

  engine_view_controller_->engine()->setNextFrameCallback(FirstFrameShowCallback{this});
  engine_view_controller_->forceRedraw();
  return true;
}

void EngineViewWindow::DetachEngineView() {
  if (engine_view_controller_) {
    // Cleared first so that messages arriving during the shutdown no longer reach the engine.
    auto controller = std::move(engine_view_controller_);
    backend_.reset();
    controller.reset();
  }
  Win32Window::OnDestroy();
}

LRESULT EngineViewWindow::HandleEngineViewWindowMessage(HWND hwnd, UINT message, WPARAM wparam,
                                                        LPARAM lparam) noexcept {
  if (engine_view_controller_) {
    std::optional<LRESULT> result =
        engine_view_controller_->handleTopLevelWindowProc(hwnd, message, wparam, lparam);
    if (result) return *result;
  }
  if (message == WM_FONTCHANGE && engine_view_controller_ && engine_view_controller_->engine()) {
    engine_view_controller_->engine()->reloadSystemFonts();
  }
  return HandleHostMessage(hwnd, message, wparam, lparam);
}
