#pragma once

// How an outside plugin reads a call: one decode function per method turns the arguments into
// a typed request through the contract's reader; a malformed call is answered bad-request,
// saying what the method expects, and never reaches the system.

#include <optional>
#include <string>
#include <utility>

#include "contract/arguments.h"
#include "contract/errors.h"
#include "engine/messaging/method_channel.h"

namespace plugins::os {

// The request `decode` reads from `arguments`, or nothing once `result` has been answered
// bad-request ("<expects>: <what is wrong>").
template <class Decode>
auto decodeRequest(const engine::EncodableValue& arguments, Decode&& decode,
                   engine::MethodResult& result, const std::string& expects)
    -> std::optional<decltype(decode(arguments))> {
  try {
    return std::forward<Decode>(decode)(arguments);
  } catch (const contract::MalformedMessage& e) {
    result.error(contract::errors::kBadRequest, expects + ": " + e.what());
    return std::nullopt;
  }
}

}  // namespace plugins::os
