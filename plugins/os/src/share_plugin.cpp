#include <exception>
#include <memory>

#include "engine/messaging/method_channel.h"
#include "plugin_args.h"
#include "plugins/os/channels.h"
#include "plugins/os/os_plugins.h"

namespace plugins::os {

void installShareHandler(engine::BinaryMessenger& messenger,
                         std::shared_ptr<ClipboardService> clipboard) {
  engine::MethodChannel(messenger, channels::kShare)
      .setMethodCallHandler([clipboard = std::move(clipboard)](const engine::MethodCall& call,
                                                               engine::MethodResult result) {
        if (call.method != channels::kShareText) {
          result.notImplemented();
          return;
        }
        const engine::EncodableMap* args = detail::argumentMap(call.arguments);
        std::optional<std::string> text = args ? detail::stringArg(*args, "text") : std::nullopt;
        if (!text) {
          result.error(channels::kBadArguments, "share expects {text: string}");
          return;
        }
        try {
          clipboard->setText(*text);
          result.success();
        } catch (const std::exception& e) {
          // Saying "shared" when nothing reached the clipboard would lose the user's text.
          result.error(channels::kPlatformError, e.what());
        }
      });
}

SharePlugin::SharePlugin(const PluginHost& host, std::shared_ptr<ClipboardService> clipboard)
    : messenger_(&host.messenger) {
  installShareHandler(*messenger_, std::move(clipboard));
}

SharePlugin::~SharePlugin() {
  engine::MethodChannel(*messenger_, channels::kShare).setMethodCallHandler({});
}

}  // namespace plugins::os
