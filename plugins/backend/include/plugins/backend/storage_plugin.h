#pragma once

#include <memory>

#include "plugins/backend/backend_stores.h"
#include "plugins/plugin_host.h"

namespace plugins {

// Answers the storage channel (contract/storage.h) on the file store. Uploads and lookups
// run on the plugin's worker thread; progress and answers go out on the main thread. An upload
// runs to its end even if the app stops waiting. Construct and destroy on the main thread.
class StoragePlugin {
 public:
  static constexpr const char* kRegistrationName = "StorageBridgePlugin";

  StoragePlugin(const PluginHost& host, std::shared_ptr<BackendStores> stores);
  ~StoragePlugin();
  StoragePlugin(const StoragePlugin&) = delete;
  StoragePlugin& operator=(const StoragePlugin&) = delete;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace plugins
