#include <exception>
#include <memory>

#include "contract/arguments.h"
#include "contract/errors.h"
#include "contract/os.h"
#include "engine/messaging/method_channel.h"
#include "plugins/os/os_plugins.h"

namespace plugins::os {

void installShareHandler(engine::BinaryMessenger& messenger,
                         std::shared_ptr<ClipboardService> clipboard) {
  engine::MethodChannel(messenger, contract::os::kShare)
      .setMethodCallHandler([clipboard = std::move(clipboard)](const engine::MethodCall& call,
                                                               engine::MethodResult result) {
        if (call.method != contract::os::kShareText) {
          result.notImplemented();
          return;
        }
        std::string text;
        try {
          text = contract::requireString(contract::asMap(call.arguments), contract::os::key::kText);
        } catch (const contract::MalformedMessage& e) {
          result.error(contract::errors::kBadRequest,
                       std::string("share expects {text: string}: ") + e.what());
          return;
        }
        try {
          clipboard->setText(text);
          result.success();
        } catch (const std::exception& e) {
          // Saying "shared" when nothing reached the clipboard would lose the user's text.
          result.error(contract::errors::kPlatformError, e.what());
        }
      });
}

SharePlugin::SharePlugin(const PluginHost& host, std::shared_ptr<ClipboardService> clipboard)
    : messenger_(&host.messenger) {
  installShareHandler(*messenger_, std::move(clipboard));
}

SharePlugin::~SharePlugin() {
  engine::MethodChannel(*messenger_, contract::os::kShare).setMethodCallHandler({});
}

}  // namespace plugins::os
