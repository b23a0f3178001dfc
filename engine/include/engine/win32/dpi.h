#pragma once

#include <windows.h>

namespace engine::win32 {

// The effective DPI of a monitor (96 when the system cannot tell).
UINT monitorDpi(HMONITOR monitor);

}  // namespace engine::win32
