#pragma once

// The clients' side of the one channel value mapping (document/channel.h), with its failures
// as BackendError, and the one-call helper every client uses.

#include <functional>
#include <optional>
#include <string>

#include "backend/errors.h"
#include "backend/value.h"
#include "engine/messaging/encodable_value.h"
#include "engine/messaging/method_channel.h"
#include "packages/channel/call.h"
#include "toolkit/async/future.h"

namespace backend::wire {

engine::EncodableValue encode(const Value& value);
engine::EncodableMap encodeMap(const Map& map);
// Throws BackendError("bad-response") for a value of an unknown shape or too deep.
Value decode(const engine::EncodableValue& wire);
Map decodeMap(const engine::EncodableValue& wire);

// Member `key` of a reply map; BackendError("bad-response") when missing or of another type.
const engine::EncodableValue& member(const engine::EncodableValue& reply, std::string_view key);
const std::string& stringMember(const engine::EncodableValue& reply, std::string_view key);
bool boolMember(const engine::EncodableValue& reply, std::string_view key);
// The string member, or nothing when it is absent or null; bad-response for another type.
std::optional<std::string> optionalStringMember(const engine::EncodableValue& reply,
                                                std::string_view key);

BackendError toError(const engine::MethodError& error);
BackendError notImplemented(const std::string& channel, const std::string& method);

// How a backend failure reaches the clients: as a BackendError with the plugin's code.
packages::channel::Failures failures();

// Calls `method` and completes with `decode(reply)`; an error reply, "not implemented" or a
// throwing decode completes with a BackendError.
template <class T>
toolkit::Future<T> call(const engine::MethodChannel& channel, const std::string& method,
                        const engine::EncodableValue& arguments,
                        std::function<T(const engine::EncodableValue&)> decode) {
  return packages::channel::call<T>(channel, method, arguments, std::move(decode), failures());
}

}  // namespace backend::wire
