#pragma once

#include <string_view>

namespace engine {

// Appends one line to the file named by the environment variable ORVELLA_ENGINE_TRACE, when set:
// a record of the engine's life-cycle steps (registrars handed out, view embedded, frames,
// font reloads, why an app library failed to load) for diagnosing start-up from outside the
// process; the host's only report of a failed start is its exit code. Main thread only.
void traceEvent(std::string_view line);

}  // namespace engine
