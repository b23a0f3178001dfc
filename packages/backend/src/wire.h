#pragma once

// The client side of the channel value mapping (backend_wire/values.h) and the one-call
// helper every client uses.

#include <functional>
#include <string>

#include "backend/errors.h"
#include "backend/value.h"
#include "engine/messaging/encodable_value.h"
#include "engine/messaging/method_channel.h"
#include "toolkit/async/future.h"

namespace backend::wire {

engine::EncodableValue encode(const Value& value);
engine::EncodableMap encodeMap(const Map& map);
// Throws BackendError("bad-response") for a value of an unknown shape.
Value decode(const engine::EncodableValue& wire);
Map decodeMap(const engine::EncodableValue& wire);

// Member `key` of a reply map; BackendError("bad-response") when missing or of another type.
const engine::EncodableValue& member(const engine::EncodableValue& reply, std::string_view key);
const std::string& stringMember(const engine::EncodableValue& reply, std::string_view key);
bool boolMember(const engine::EncodableValue& reply, std::string_view key);

BackendError toError(const engine::MethodError& error);
BackendError notImplemented(const std::string& channel, const std::string& method);

// Calls `method` and completes with `decode(reply)`; an error reply, "not implemented" or a
// throwing decode completes with a BackendError.
template <class T>
toolkit::Future<T> call(const engine::MethodChannel& channel, const std::string& method,
                        const engine::EncodableValue& arguments,
                        std::function<T(const engine::EncodableValue&)> decode) {
  toolkit::Completer<T> completer;
  channel.invokeMethod(
      method, arguments,
      engine::MethodResponse{
          .onSuccess =
              [completer, decode](const engine::EncodableValue& reply) {
                try {
                  if constexpr (std::is_void_v<T>) {
                    decode(reply);
                    completer.complete();
                  } else {
                    completer.complete(decode(reply));
                  }
                } catch (...) {
                  completer.completeError(std::current_exception());
                }
              },
          .onError =
              [completer](const engine::MethodError& error) {
                completer.completeError(toError(error));
              },
          .onNotImplemented = [completer, name = channel.name(),
                               method] { completer.completeError(notImplemented(name, method)); },
      });
  return completer.future();
}

}  // namespace backend::wire
