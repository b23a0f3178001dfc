#include <windows.h>

#include "start_desktop_app.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previous, wchar_t* command_line, int show) {
  return StartDesktopApp(instance, previous, command_line, show);
}
