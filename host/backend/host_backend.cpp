/*
 * Builds the backend bridge plugins over one shared set of stores kept in a folder chosen once, at
 * construction. The constructor resolves the folder through the store and builds Impl; each
 * register call then creates one plugin on the given registrar, handing it a PluginHost with that
 * registrar's messenger, the main-thread poster and the folder. Documents, core and storage share
 * the stores; auth gets only the host.
 */
#include "host_backend.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/plugin_registrar.h"
#include "plugins/backend/backend_stores.h"
#include "plugins/backend/core_plugin.h"
#include "plugins/backend/documents_plugin.h"
#include "plugins/backend/storage_plugin.h"
#include "store/backend_dir.h"

namespace {

// Building the path from a u8string makes the bytes read as UTF-8 rather than in the narrow native
// encoding.
std::filesystem::path fromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::filesystem::path chooseFolder(const std::string& localAppData) {
  std::optional<std::filesystem::path> local;
  if (!localAppData.empty()) local = fromUtf8(localAppData);
  try {
    return store::resolveBackendDir(local);
  } catch (const std::exception& e) {
    std::cerr << "The backend folder cannot be used: " << e.what() << std::endl;
  }
  // The folder the store would have used; opening it fails again on every call.
  const char* chosen = std::getenv("ORVELLA_BACKEND_DIR");
  if (chosen != nullptr && *chosen != '\0') return std::filesystem::path(chosen);
  if (local) return *local / "orvellachat-backend";
  return {};
}

}  // namespace

struct HostBackend::Impl {
  Impl(std::filesystem::path dir, PostToMainThread post)
      : folder(std::move(dir)),
        postToMainThread(std::move(post)),
        stores(std::make_shared<plugins::BackendStores>(folder)) {}

  // Results of the plugins' worker threads reach the main thread through `postToMainThread`.
  plugins::PluginHost hostFor(engine::PluginRegistrar& registrar) const {
    return plugins::PluginHost{
        .messenger = registrar.messenger(),
        .postToMainThread = postToMainThread,
        .backendDir = folder,
    };
  }

  std::filesystem::path folder;
  PostToMainThread postToMainThread;
  // Shared with each plugin that takes it; the destructor resets the plugins, and the stores go
  // with Impl after them.
  std::shared_ptr<plugins::BackendStores> stores;
  std::unique_ptr<plugins::DocumentsPlugin> documents;
  std::unique_ptr<plugins::AuthPlugin> auth;
  std::unique_ptr<plugins::CorePlugin> core;
  std::unique_ptr<plugins::StoragePlugin> storage;
};

HostBackend::HostBackend(const std::string& localAppData, PostToMainThread postToMainThread)
    : impl_(std::make_unique<Impl>(chooseFolder(localAppData), std::move(postToMainThread))) {}

// The plugins in the reverse of the registration order; the shared stores last.
HostBackend::~HostBackend() {
  impl_->storage.reset();
  impl_->core.reset();
  impl_->auth.reset();
  impl_->documents.reset();
}

void HostBackend::registerDocuments(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  // The previous plugin is destroyed before its replacement is built, so two never exist at once;
  // a null registrar leaves the current one in place.
  impl_->documents.reset();
  impl_->documents =
      std::make_unique<plugins::DocumentsPlugin>(impl_->hostFor(*registrar), impl_->stores);
}
void HostBackend::registerAuth(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  impl_->auth.reset();
  impl_->auth = std::make_unique<plugins::AuthPlugin>(impl_->hostFor(*registrar));
}
void HostBackend::registerCore(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  impl_->core.reset();
  impl_->core = std::make_unique<plugins::CorePlugin>(impl_->hostFor(*registrar), impl_->stores);
}
void HostBackend::registerStorage(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  impl_->storage.reset();
  impl_->storage =
      std::make_unique<plugins::StoragePlugin>(impl_->hostFor(*registrar), impl_->stores);
}
