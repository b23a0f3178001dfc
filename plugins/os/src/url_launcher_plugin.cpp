/*
 * Answers canLaunch and launch on the URL-launcher channel. Both decode a required url string and
 * check it against isLaunchableUrl, and only launch goes on to the UrlOpenerService. canLaunch
 * answers the policy's verdict as a bool; launch answers true once the opener returns,
 * unsupported-url when the policy refuses, and platform-error when the opener throws.
 */
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "contract/arguments.h"
#include "contract/errors.h"
#include "contract/os.h"
#include "decode_request.h"
#include "engine/messaging/method_channel.h"
#include "plugins/os/os_plugins.h"
#include "plugins/os/url_policy.h"

namespace plugins::os {
namespace {

// The request of canLaunch and launch.
struct UrlRequest {
  std::string url;  // checked against the launch policy before anything opens it
};

UrlRequest decodeUrl(const engine::EncodableValue& arguments) {
  return {contract::requireString(contract::asMap(arguments), contract::os::key::kUrl)};
}

}  // namespace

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
        // The expects text names the method, e.g. "launch expects {url: string}" followed by the
        // reader's reason.
        std::optional<UrlRequest> request = decodeRequest(call.arguments, decodeUrl, result,
                                                          call.method + " expects {url: string}");
        if (!request) return;
        const std::string& url = request->url;
        const bool allowed = isLaunchableUrl(url);
        // canLaunch reports only the policy and never asks the opener, so true does not promise
        // that a handler for the scheme exists.
        if (canLaunch) {
          result.success(allowed);
          return;
        }
        // The opener is reached only with URLs the policy allowed, as UrlOpenerService requires.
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
