#include <exception>
#include <memory>

#include "engine/messaging/method_channel.h"
#include "plugin_args.h"
#include "plugins/os/channels.h"
#include "plugins/os/os_plugins.h"
#include "plugins/os/url_policy.h"

namespace plugins::os {

void installUrlLauncherHandler(engine::BinaryMessenger& messenger,
                               std::shared_ptr<UrlOpenerService> opener) {
  engine::MethodChannel(messenger, channels::kUrlLauncher)
      .setMethodCallHandler([opener = std::move(opener)](const engine::MethodCall& call,
                                                         engine::MethodResult result) {
        const bool canLaunch = call.method == channels::kCanLaunch;
        if (!canLaunch && call.method != channels::kLaunch) {
          result.notImplemented();
          return;
        }
        const engine::EncodableMap* args = detail::argumentMap(call.arguments);
        std::optional<std::string> url = args ? detail::stringArg(*args, "url") : std::nullopt;
        if (!url) {
          result.error(channels::kBadArguments, call.method + " expects {url: string}");
          return;
        }
        const bool allowed = isLaunchableUrl(*url);
        if (canLaunch) {
          result.success(allowed);
          return;
        }
        if (!allowed) {
          result.error(channels::kUnsupportedUrl, "Only http, https and mailto URLs can be opened");
          return;
        }
        try {
          opener->open(*url);
          result.success(true);
        } catch (const std::exception& e) {
          result.error(channels::kPlatformError, e.what());
        }
      });
}

UrlLauncherPlugin::UrlLauncherPlugin(const PluginHost& host,
                                     std::shared_ptr<UrlOpenerService> opener)
    : messenger_(&host.messenger) {
  installUrlLauncherHandler(*messenger_, std::move(opener));
}

UrlLauncherPlugin::~UrlLauncherPlugin() {
  engine::MethodChannel(*messenger_, channels::kUrlLauncher).setMethodCallHandler({});
}

}  // namespace plugins::os
