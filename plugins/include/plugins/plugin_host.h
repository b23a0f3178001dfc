#pragma once

#include <filesystem>
#include <functional>

#include "engine/messaging/binary_messenger.h"

namespace plugins {

// What every native plugin is constructed with. The host (or the headless engine in tests) owns
// everything referenced here and keeps it alive until every plugin built from it is destroyed.
struct PluginHost {
  // The native side of the messenger. Only touched on the main thread.
  engine::BinaryMessenger& messenger;
  // Runs a task on the main thread. Thread-safe: this is how worker and store threads hand
  // results back before answering on a channel.
  std::function<void(std::function<void()>)> postToMainThread;
  // Backend folder for the store-backed plugins; empty means the store's default resolution
  // (ORVELLA_BACKEND_DIR, then the per-user place). Plugins that keep no data ignore it.
  std::filesystem::path backendDir = {};
};

}  // namespace plugins
