#include "packages/os/channel_call.h"

#include "engine/messaging/method_channel.h"
#include "plugins/os/channels.h"
#include "toolkit/async/error.h"

namespace packages::os::detail {
namespace {

toolkit::ErrorKind kindOf(const std::string& code) {
  namespace ch = plugins::os::channels;
  if (code == ch::kBadArguments) return toolkit::ErrorKind::argument;
  if (code == ch::kUnsupportedUrl) return toolkit::ErrorKind::unsupported;
  if (code == "already-active") return toolkit::ErrorKind::state;
  if (code == "decode-error") return toolkit::ErrorKind::format;
  return toolkit::ErrorKind::platform;
}

}  // namespace

toolkit::Future<engine::EncodableValue> invokeChannel(engine::BinaryMessenger& messenger,
                                                      const std::string& channel,
                                                      const std::string& method,
                                                      const engine::EncodableValue& arguments) {
  toolkit::Completer<engine::EncodableValue> completer;
  engine::MethodChannel(messenger, channel)
      .invokeMethod(
          method, arguments,
          {.onSuccess =
               [completer](const engine::EncodableValue& value) { completer.complete(value); },
           .onError =
               [completer](const engine::MethodError& error) {
                 completer.completeError(toolkit::makeError(
                     kindOf(error.code),
                     error.message.empty() ? error.code : error.code + ": " + error.message));
               },
           .onNotImplemented =
               [completer, channel, method] {
                 completer.completeError(toolkit::makeError(
                     toolkit::ErrorKind::unsupported,
                     method + " on " + channel + " is not available on this platform"));
               }});
  return completer.future();
}

}  // namespace packages::os::detail
