#pragma once

#include <memory>

#include "plugins/backend/backend_stores.h"
#include "plugins/plugin_host.h"

namespace plugins {

// Answers the backend-core channel: initialising the app opens the embedded backend (on a
// worker thread) so that a damaged or newer database is reported at start, not at first use.
// Construct and destroy on the main thread.
class CorePlugin {
 public:
  static constexpr const char* kRegistrationName = "BackendCoreBridgePlugin";

  CorePlugin(const PluginHost& host, std::shared_ptr<BackendStores> stores);
  ~CorePlugin();
  CorePlugin(const CorePlugin&) = delete;
  CorePlugin& operator=(const CorePlugin&) = delete;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

// Answers the auth channel. Nobody signs in on this client: there is never a current user,
// and signing out always succeeds. Main thread only.
class AuthPlugin {
 public:
  static constexpr const char* kRegistrationName = "AuthBridgePlugin";

  explicit AuthPlugin(const PluginHost& host);
  ~AuthPlugin();
  AuthPlugin(const AuthPlugin&) = delete;
  AuthPlugin& operator=(const AuthPlugin&) = delete;

 private:
  engine::BinaryMessenger* messenger_;
};

}  // namespace plugins
