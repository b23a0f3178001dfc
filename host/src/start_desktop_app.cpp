#include "start_desktop_app.h"

#include <objbase.h>

#include <cstdlib>

#include "engine/engine_project.h"
#include "engine_view_window.h"
#include "utils.h"

int StartDesktopApp(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // Share the console of a parent that has one; create one only when a debugger wants output.
  if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) {
    AttachDebugConsole();
  }

  // Plugins may use COM on the main thread.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  engine::EngineProject project(u"data");
  project.setEntrypointArguments(CollectCommandLineArguments());

  EngineViewWindow window(project);
  Win32Window::Point origin(10, 10);
  Win32Window::Size size(1280, 720);
  if (!window.CreateHostWindow(L"orvellachat", origin, size)) {
    return EXIT_FAILURE;
  }
  window.SetQuitWhenClosed(true);

  ::MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }

  ::CoUninitialize();
  return EXIT_SUCCESS;
}
