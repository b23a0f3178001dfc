/*
 * Copies the text of a share call to the system clipboard. decodeShare reads the required text
 * field, the installed handler passes it to ClipboardService::setText and answers null, and
 * SharePlugin ties the handler's lifetime to its own.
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

namespace plugins::os {
namespace {

struct ShareRequest {
  std::string text;  // what goes on the clipboard
};

// Throws MalformedMessage when the arguments are not a map, or when text is missing or is not a
// string, e.g. {text: 7}; decodeRequest answers that with bad-request.
ShareRequest decodeShare(const engine::EncodableValue& arguments) {
  return {contract::requireString(contract::asMap(arguments), contract::os::key::kText)};
}

}  // namespace

void installShareHandler(engine::BinaryMessenger& messenger,
                         std::shared_ptr<ClipboardService> clipboard) {
  engine::MethodChannel(messenger, contract::os::kShare)
      .setMethodCallHandler([clipboard = std::move(clipboard)](const engine::MethodCall& call,
                                                               engine::MethodResult result) {
        // Any other method name is answered not implemented before its arguments are read.
        if (call.method != contract::os::kShareText) {
          result.notImplemented();
          return;
        }
        std::optional<ShareRequest> request =
            decodeRequest(call.arguments, decodeShare, result, "share expects {text: string}");
        if (!request) return;
        try {
          clipboard->setText(request->text);
          // Success carries no value, so the app side receives null.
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
