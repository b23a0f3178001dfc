#pragma once

namespace engine {
class Engine;
}

// Registers the program's eight native plugins with the engine, in a fixed order.
void RegisterAllPlugins(engine::Engine* engine);
