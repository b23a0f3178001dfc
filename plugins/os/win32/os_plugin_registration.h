#pragma once

namespace engine {
class PluginRegistrar;
}

// The host's registration entries of the four outside plugins, with the real Win32 services.
// Each takes the registrar handed out for its registration name; a null registrar (the engine
// is not running) registers nothing. The handlers then live as long as the engine's messenger.
void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void GeolocationPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void SharePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
