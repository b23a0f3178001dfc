/*
 * Registers eight plugins with the engine from one ordered table. Each entry pairs a registration
 * name with a callable: four call into the host backend, four are plain registration functions.
 * Each callable receives the registrar the engine gives for its name.
 */
#include "plugin_registrant.h"

#include <functional>

#include "engine/engine.h"
#include "host_backend.h"
#include "os_plugin_registration.h"

void RegisterAllPlugins(engine::Engine* engine, HostBackend& backend) {
  struct Registration {
    const char* name;
    // std::function lets function pointers and the lambdas capturing `backend` share one array
    // type.
    std::function<void(engine::PluginRegistrar*)> entry;
  };
  // The order is part of the contract: plugins that others build on come first.
  const Registration kPlugins[] = {
      {"DocumentsBridgePlugin", [&](auto* r) { backend.registerDocuments(r); }},
      {"FileSelectorPlugin", &FileSelectorPluginRegisterWithRegistrar},
      {"AuthBridgePlugin", [&](auto* r) { backend.registerAuth(r); }},
      {"BackendCoreBridgePlugin", [&](auto* r) { backend.registerCore(r); }},
      {"StorageBridgePlugin", [&](auto* r) { backend.registerStorage(r); }},
      {"GeolocationPlugin", &GeolocationPluginRegisterWithRegistrar},
      {"SharePlugin", &SharePluginRegisterWithRegistrar},
      {"UrlLauncherPlugin", &UrlLauncherPluginRegisterWithRegistrar},
  };
  for (const Registration& plugin : kPlugins) {
    // The table's order becomes the registration order, one name at a time.
    plugin.entry(engine->registrarForPlugin(plugin.name));
  }
}
