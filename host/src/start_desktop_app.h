#pragma once

#include <windows.h>

// The program: opens the main window with the engine and runs the message loop. Returns the
// process exit code: 0 after a normal end, 1 when the window or the engine's view cannot be
// created.
int StartDesktopApp(HINSTANCE instance, HINSTANCE previous, wchar_t* command_line, int show);
