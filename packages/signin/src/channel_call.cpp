/*
 * Turns the callback-style MethodChannel call into a toolkit::Future through a Completer. A
 * success completes it with the reply; an error reply or a missing handler completes it with a
 * platform or unsupported error. It also reads optional text fields from reply maps.
 */
#include "channel_call.h"

#include "engine/messaging/method_channel.h"
#include "toolkit/async/error.h"

namespace packages::signin::detail {

toolkit::Future<engine::EncodableValue> invokeChannel(engine::BinaryMessenger& messenger,
                                                      const std::string& channel,
                                                      const std::string& method,
                                                      const engine::EncodableValue& arguments) {
  toolkit::Completer<engine::EncodableValue> completer;
  // The callbacks can run after this function has returned, so onNotImplemented captures channel
  // and method by value instead of referring to the reference parameters.
  engine::MethodChannel(messenger, channel)
      .invokeMethod(
          method, arguments,
          {.onSuccess =
               [completer](const engine::EncodableValue& value) { completer.complete(value); },
           .onError =
               [completer](const engine::MethodError& error) {
                 // The code alone when the message is empty, otherwise for example
                 // "sign_in_failed: no network".
                 completer.completeError(toolkit::makeError(
                     toolkit::ErrorKind::platform,
                     error.message.empty() ? error.code : error.code + ": " + error.message));
               },
           .onNotImplemented =
               [completer, channel, method] {
                 completer.completeError(
                     toolkit::makeError(toolkit::ErrorKind::unsupported,
                                        method + " on " + channel + " is not implemented"));
               }});
  return completer.future();
}

std::optional<std::string> optionalText(const engine::EncodableMap& reply, const char* key) {
  const engine::EncodableValue* value = engine::findInMap(reply, key);
  // A null value counts the same as a missing key; a non-text value throws with the key named in
  // the message.
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (!value->is<std::string>()) {
    throw toolkit::Error(toolkit::ErrorKind::typeError,
                         std::string("sign-in answer: \"") + key + "\" is not a text");
  }
  return value->get<std::string>();
}

}  // namespace packages::signin::detail
