#pragma once

namespace engine {
class PluginRegistrar;
}

// Registration entries of the eight native plugins. Each takes the registrar handed out for its
// registration name (nullptr when the engine is not running, which it ignores). Until a plugin's
// real implementation is linked in, its entry answers every call on its channel "not
// implemented".
void DocumentsBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void AuthBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void BackendCoreBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void StorageBridgePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void GeolocationPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void SharePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
