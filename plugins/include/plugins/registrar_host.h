#pragma once

#include <filesystem>
#include <functional>
#include <utility>

#include "engine/plugin_registrar.h"
#include "plugins/plugin_host.h"

namespace plugins {

// The PluginHost of a plugin registered through the engine: the registrar's messenger, and
// its main-thread task runner for results of worker threads. Needs engine_core at link time.
inline PluginHost pluginHostFor(engine::PluginRegistrar& registrar,
                                std::filesystem::path backendDir = {}) {
  return PluginHost{
      .messenger = registrar.messenger(),
      .postToMainThread = [tasks = &registrar.taskRunner()](
                              std::function<void()> task) { tasks->post(std::move(task)); },
      .backendDir = std::move(backendDir),
  };
}

}  // namespace plugins
