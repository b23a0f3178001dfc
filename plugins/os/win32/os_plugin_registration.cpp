/*
 * Registers the four OS plugins with the engine. Each entry installs its plugin's channel handler
 * on the registrar's messenger and hands it a newly created Win32 service that does the system
 * work. A null registrar makes the entry return without installing anything.
 */
#include "os_plugin_registration.h"

#include "engine/plugin_registrar.h"
#include "plugins/os/os_plugins.h"
#include "win32_os_services.h"

void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  plugins::os::installFileSelectorHandler(registrar->messenger(),
                                          plugins::os::win32::makeFileDialogService());
}

void GeolocationPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  // Geolocation gets no Win32 service; only its channel handler is installed.
  plugins::os::installGeolocationHandler(registrar->messenger());
}

void SharePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  plugins::os::installShareHandler(registrar->messenger(),
                                   plugins::os::win32::makeClipboardService());
}

void UrlLauncherPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar) {
  if (registrar == nullptr) return;
  plugins::os::installUrlLauncherHandler(registrar->messenger(),
                                         plugins::os::win32::makeUrlOpenerService());
}
