/*
 * Entry point: marks a start-trace step, then runs StartDesktopApp and returns its exit code.
 */
#include <windows.h>

#include "start_desktop_app.h"
#include "toolkit/foundation/start_trace.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previous, wchar_t* command_line, int show) {
  toolkit::traceStartStep("wWinMain");
  return StartDesktopApp(instance, previous, command_line, show);
}
