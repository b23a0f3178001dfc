#pragma once

#include <memory>

#include "plugins/backend/backend_stores.h"
#include "plugins/plugin_host.h"

namespace plugins {

// Answers the documents channel (contract/documents.h) on the store. Store work runs on
// the plugin's own worker thread, in the order the calls arrived; answers and listener events
// go out on the main thread. Owns every live listener until the app cancels it or the plugin
// is destroyed. Construct and destroy on the main thread.
class DocumentsPlugin {
 public:
  static constexpr const char* kRegistrationName = "DocumentsBridgePlugin";

  DocumentsPlugin(const PluginHost& host, std::shared_ptr<BackendStores> stores);
  ~DocumentsPlugin();
  DocumentsPlugin(const DocumentsPlugin&) = delete;
  DocumentsPlugin& operator=(const DocumentsPlugin&) = delete;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace plugins
