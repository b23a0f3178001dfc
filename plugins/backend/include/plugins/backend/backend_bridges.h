#pragma once

#include <filesystem>
#include <memory>

#include "engine/plugin_registrar.h"
#include "plugins/backend/backend_stores.h"
#include "plugins/backend/core_plugin.h"
#include "plugins/backend/documents_plugin.h"
#include "plugins/backend/storage_plugin.h"

namespace plugins {

// The four bridge plugins as the host registers them: one at a time, each through the
// registrar of its registration name, in the host's fixed order, over one embedded backend.
// The host keeps this object while the engine runs and destroys it before the engine (the
// plugins unregister from its messenger). Main thread only. Links engine_core.
class BackendBridges {
 public:
  // `backendDir` empty: the store's default folder.
  explicit BackendBridges(std::filesystem::path backendDir = {});
  ~BackendBridges();
  BackendBridges(const BackendBridges&) = delete;
  BackendBridges& operator=(const BackendBridges&) = delete;

  // A null registrar (the engine is not running) registers nothing. Registering a plugin a
  // second time replaces the first.
  void registerDocuments(engine::PluginRegistrar* registrar);
  void registerAuth(engine::PluginRegistrar* registrar);
  void registerCore(engine::PluginRegistrar* registrar);
  void registerStorage(engine::PluginRegistrar* registrar);

 private:
  std::filesystem::path backendDir_;
  std::shared_ptr<BackendStores> stores_;
  std::unique_ptr<DocumentsPlugin> documents_;
  std::unique_ptr<AuthPlugin> auth_;
  std::unique_ptr<CorePlugin> core_;
  std::unique_ptr<StoragePlugin> storage_;
};

}  // namespace plugins
