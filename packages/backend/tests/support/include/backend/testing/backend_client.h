// One app's end of a backend folder, for tests: the four bridge plugins on the plugin side of an
// in-process messenger pair, over the real store in the folder, and the documents, storage and
// auth clients on its app side. Two clients on one folder are two processes of the system
// talking to each other.
#pragma once

#include <filesystem>
#include <memory>

#include "backend/auth.h"
#include "backend/documents.h"
#include "backend/storage.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "plugins/backend/backend_stores.h"
#include "plugins/backend/core_plugin.h"
#include "plugins/backend/documents_plugin.h"
#include "plugins/backend/storage_plugin.h"
#include "plugins/plugin_host.h"
#include "toolkit/async/event_loop.h"

namespace backend::testing {

class BackendClient {
 public:
  // The store's threads hand their answers to `loop`. The loop, the pair and the folder must
  // outlive the client; replies still in flight when it goes are dropped.
  BackendClient(toolkit::EventLoop& loop, engine::HeadlessMessengerPair& pair,
                const std::filesystem::path& backendDir);
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  // The app end of the pair (for clients a test makes itself).
  engine::BinaryMessenger& appMessenger() { return pair_.appSide(); }

 private:
  engine::HeadlessMessengerPair& pair_;
  plugins::PluginHost host_;
  std::shared_ptr<plugins::BackendStores> stores_;
  plugins::DocumentsPlugin documentsPlugin_;
  plugins::AuthPlugin authPlugin_;
  plugins::CorePlugin corePlugin_;
  plugins::StoragePlugin storagePlugin_;

 public:
  Documents db;
  Storage storage;
  Auth auth;
};

}  // namespace backend::testing
