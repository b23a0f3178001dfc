#pragma once

namespace engine {
class Engine;
}
class HostBackend;

// Registers the program's eight native plugins with the engine, in a fixed order. The four
// backend bridges are registered on `backend`, which must be destroyed before the engine (its
// plugins unregister from the engine's messenger). Main thread only.
void RegisterAllPlugins(engine::Engine* engine, HostBackend& backend);
