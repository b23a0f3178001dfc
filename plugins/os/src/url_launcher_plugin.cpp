#include <exception>
#include <memory>

#include "contract/arguments.h"
#include "contract/errors.h"
#include "contract/os.h"
#include "engine/messaging/method_channel.h"
#include "plugins/os/os_plugins.h"
#include "plugins/os/url_policy.h"

namespace plugins::os {

void installUrlLauncherHandler(engine::BinaryMessenger& messenger,
                               std::shared_ptr<UrlOpenerService> opener) {
  engine::MethodChannel(messenger, contract::os::kUrlLauncher)
      .setMethodCallHandler([opener = std::move(opener)](const engine::MethodCall& call,
                                                         engine::MethodResult result) {
        const bool canLaunch = call.method == contract::os::kCanLaunch;
        if (!canLaunch && call.method != contract::os::kLaunch) {
          result.notImplemented();
          return;
        }
        std::string url;
        try {
          url = contract::requireString(contract::asMap(call.arguments), contract::os::key::kUrl);
        } catch (const contract::MalformedMessage& e) {
          result.error(contract::errors::kBadRequest,
                       call.method + " expects {url: string}: " + e.what());
          return;
        }
        const bool allowed = isLaunchableUrl(url);
        if (canLaunch) {
          result.success(allowed);
          return;
        }
        if (!allowed) {
          result.error(contract::errors::kUnsupportedUrl,
                       "Only http, https and mailto URLs can be opened");
          return;
        }
        try {
          opener->open(url);
          result.success(true);
        } catch (const std::exception& e) {
          result.error(contract::errors::kPlatformError, e.what());
        }
      });
}

UrlLauncherPlugin::UrlLauncherPlugin(const PluginHost& host,
                                     std::shared_ptr<UrlOpenerService> opener)
    : messenger_(&host.messenger) {
  installUrlLauncherHandler(*messenger_, std::move(opener));
}

UrlLauncherPlugin::~UrlLauncherPlugin() {
  engine::MethodChannel(*messenger_, contract::os::kUrlLauncher).setMethodCallHandler({});
}

}  // namespace plugins::os
