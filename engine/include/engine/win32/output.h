#pragma once

namespace engine::win32 {

// Re-attaches the engine's own output (its diagnostics and the app's debug log, both written
// through the C and C++ standard streams) after the process's standard streams were redirected.
void syncOutputStreams();

}  // namespace engine::win32
