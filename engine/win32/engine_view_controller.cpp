#include "engine/win32/engine_view_controller.h"

#include <cstdio>

namespace engine::win32 {

EngineViewController::EngineViewController(int width, int height, const EngineProject& project)
    : engine_(Engine::create(project)) {
  if (engine_) view_ = EngineView::create(*engine_, width, height);
  if (!view_) std::fputs("Failed to create view controller.\n", stderr);
}

EngineViewController::~EngineViewController() {
  // The view talks to the engine until it is gone.
  view_.reset();
  engine_.reset();
}

std::optional<LRESULT> EngineViewController::handleTopLevelWindowProc(HWND, UINT message, WPARAM,
                                                                      LPARAM lparam) {
  if (!view_) return std::nullopt;
  switch (message) {
    case WM_SETTINGCHANGE:
      if (lparam && lstrcmpW(reinterpret_cast<LPCWSTR>(lparam), L"ImmersiveColorSet") == 0) {
        view_->updateBrightness();
      }
      break;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      view_->updateBrightness();
      break;
    default:
      break;
  }
  // The host keeps its own handling of everything the engine looks at.
  return std::nullopt;
}

void EngineViewController::forceRedraw() {
  if (view_) view_->renderNow();
}

}  // namespace engine::win32
