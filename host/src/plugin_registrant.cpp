#include "plugin_registrant.h"

#include "engine/engine.h"
#include "placeholder_plugins.h"

void RegisterAllPlugins(engine::Engine* engine) {
  struct Registration {
    const char* name;
    void (*entry)(engine::PluginRegistrar*);
  };
  // The order is part of the contract: plugins that others build on come first.
  static constexpr Registration kPlugins[] = {
      {"DocumentsBridgePlugin", &DocumentsBridgePluginRegisterWithRegistrar},
      {"FileSelectorPlugin", &FileSelectorPluginRegisterWithRegistrar},
      {"AuthBridgePlugin", &AuthBridgePluginRegisterWithRegistrar},
      {"BackendCoreBridgePlugin", &BackendCoreBridgePluginRegisterWithRegistrar},
      {"StorageBridgePlugin", &StorageBridgePluginRegisterWithRegistrar},
      {"GeolocationPlugin", &GeolocationPluginRegisterWithRegistrar},
      {"SharePlugin", &SharePluginRegisterWithRegistrar},
      {"UrlLauncherPlugin", &UrlLauncherPluginRegisterWithRegistrar},
  };
  for (const Registration& plugin : kPlugins) {
    plugin.entry(engine->registrarForPlugin(plugin.name));
  }
}
