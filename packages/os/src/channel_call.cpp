/*
 * Sends one method call over a named channel and passes the reply through unchanged, turning
 * channel failures into toolkit errors the OS clients can tell apart. The code of an error reply
 * picks the error kind through kindOf and also starts the message. A channel with no handler for
 * the method becomes an unsupported error.
 */
#include "packages/os/channel_call.h"

#include "contract/errors.h"
#include "engine/messaging/method_channel.h"
#include "packages/channel/call.h"
#include "toolkit/async/error.h"

namespace packages::os::detail {
namespace {

// The four contract codes listed get their own kinds; any other code, including one a plugin makes
// up, falls back to platform.
toolkit::ErrorKind kindOf(const std::string& code) {
  if (code == contract::errors::kBadRequest) return toolkit::ErrorKind::argument;
  if (code == contract::errors::kUnsupportedUrl) return toolkit::ErrorKind::unsupported;
  if (code == contract::errors::kAlreadyActive) return toolkit::ErrorKind::state;
  if (code == contract::errors::kDecodeError) return toolkit::ErrorKind::format;
  return toolkit::ErrorKind::platform;
}

}  // namespace

toolkit::Future<engine::EncodableValue> invokeChannel(engine::BinaryMessenger& messenger,
                                                      const std::string& channel,
                                                      const std::string& method,
                                                      const engine::EncodableValue& arguments) {
  return packages::channel::call<engine::EncodableValue>(
      engine::MethodChannel(messenger, channel), method, arguments,
      [](const engine::EncodableValue& reply) { return reply; },
      {.onError =
           [](const engine::MethodError& error) {
             // With code "bad" and message "no url" the text is "bad: no url"; with an empty
             // message it is just "bad".
             return toolkit::makeError(kindOf(error.code), error.message.empty()
                                                               ? error.code
                                                               : error.code + ": " + error.message);
           },
       .onNotImplemented =
           [](const std::string& channel, const std::string& method) {
             return toolkit::makeError(
                 toolkit::ErrorKind::unsupported,
                 method + " on " + channel + " is not available on this platform");
           }});
}

}  // namespace packages::os::detail
