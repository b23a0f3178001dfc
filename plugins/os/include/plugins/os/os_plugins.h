#pragma once

#include <memory>

#include "engine/messaging/binary_messenger.h"
#include "plugins/os/os_services.h"
#include "plugins/plugin_host.h"

// The four outside plugins. Malformed calls are answered with the error "bad-request", never
// thrown; a failing system call is answered with "platform-error". Main thread only.
namespace plugins::os {

// Install a plugin's channel handler on `messenger`, which then owns it (and the service) until
// the handler is replaced or the messenger goes away. For hosts whose plugins live as long as
// the engine's messenger.
void installFileSelectorHandler(engine::BinaryMessenger& messenger,
                                std::shared_ptr<FileDialogService> dialog);
void installGeolocationHandler(engine::BinaryMessenger& messenger);
void installShareHandler(engine::BinaryMessenger& messenger,
                         std::shared_ptr<ClipboardService> clipboard);
void installUrlLauncherHandler(engine::BinaryMessenger& messenger,
                               std::shared_ptr<UrlOpenerService> opener);

// The same as owned objects: each installs its handler when constructed and removes it when
// destroyed; the messenger must outlive the object.

// Answers contract::os::kFileSelector with the system open-file dialog.
class FileSelectorPlugin {
 public:
  FileSelectorPlugin(const PluginHost& host, std::shared_ptr<FileDialogService> dialog);
  ~FileSelectorPlugin();
  FileSelectorPlugin(const FileSelectorPlugin&) = delete;
  FileSelectorPlugin& operator=(const FileSelectorPlugin&) = delete;

 private:
  engine::BinaryMessenger* messenger_;
};

// Answers contract::os::kGeolocation: registered, every method "not implemented" (the app finds
// positions through its own service, not through this plugin).
class GeolocationPlugin {
 public:
  explicit GeolocationPlugin(const PluginHost& host);
  ~GeolocationPlugin();
  GeolocationPlugin(const GeolocationPlugin&) = delete;
  GeolocationPlugin& operator=(const GeolocationPlugin&) = delete;

 private:
  engine::BinaryMessenger* messenger_;
};

// Answers contract::os::kShare: the desktop has no share sheet, so the text goes to the clipboard,
// from where the user pastes it wherever they wish to share it.
class SharePlugin {
 public:
  SharePlugin(const PluginHost& host, std::shared_ptr<ClipboardService> clipboard);
  ~SharePlugin();
  SharePlugin(const SharePlugin&) = delete;
  SharePlugin& operator=(const SharePlugin&) = delete;

 private:
  engine::BinaryMessenger* messenger_;
};

// Answers contract::os::kUrlLauncher: http, https and mailto only (see isLaunchableUrl).
class UrlLauncherPlugin {
 public:
  UrlLauncherPlugin(const PluginHost& host, std::shared_ptr<UrlOpenerService> opener);
  ~UrlLauncherPlugin();
  UrlLauncherPlugin(const UrlLauncherPlugin&) = delete;
  UrlLauncherPlugin& operator=(const UrlLauncherPlugin&) = delete;

 private:
  engine::BinaryMessenger* messenger_;
};

}  // namespace plugins::os
