/*
 * Owns the four backend bridge plugins and one BackendStores made for the given directory, which
 * every plugin but auth shares, so the documents, core and storage channels reach the same stores.
 * Each register call rebuilds its plugin on the registrar given; a null registrar leaves the
 * current plugin in place.
 */
#include "plugins/backend/backend_bridges.h"

#include "plugins/registrar_host.h"

namespace plugins {

BackendBridges::BackendBridges(std::filesystem::path backendDir)
    : backendDir_(std::move(backendDir)), stores_(std::make_shared<BackendStores>(backendDir_)) {}

// Plugins first, in the reverse of the host's order; the shared stores go last.
BackendBridges::~BackendBridges() {
  storage_.reset();
  core_.reset();
  auth_.reset();
  documents_.reset();
}

void BackendBridges::registerDocuments(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  // Drop the old plugin before building the new one: its destructor clears its channel's handler,
  // and if it ran after the new constructor it would remove the handler just set on the same
  // messenger.
  documents_.reset();
  documents_ = std::make_unique<DocumentsPlugin>(pluginHostFor(*registrar, backendDir_), stores_);
}

void BackendBridges::registerAuth(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  auth_.reset();
  auth_ = std::make_unique<AuthPlugin>(pluginHostFor(*registrar, backendDir_));
}

void BackendBridges::registerCore(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  core_.reset();
  core_ = std::make_unique<CorePlugin>(pluginHostFor(*registrar, backendDir_), stores_);
}

void BackendBridges::registerStorage(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  storage_.reset();
  storage_ = std::make_unique<StoragePlugin>(pluginHostFor(*registrar, backendDir_), stores_);
}

}  // namespace plugins
