#pragma once

#include <string>

#include "engine/messaging/binary_messenger.h"
#include "engine/messaging/encodable_value.h"
#include "toolkit/async/future.h"

namespace packages::signin::detail {

// Calls `method` on `channel` and completes with the reply's value. An error reply fails with
// toolkit::Error(platform) carrying the code and message; "not implemented" (no native side)
// fails with Error(unsupported). Main thread only.
toolkit::Future<engine::EncodableValue> invokeChannel(engine::BinaryMessenger& messenger,
                                                      const std::string& channel,
                                                      const std::string& method,
                                                      const engine::EncodableValue& arguments);

// The text at `key` of a reply map: nothing when absent or null; Error(typeError) for another
// type.
std::optional<std::string> optionalText(const engine::EncodableMap& reply, const char* key);

}  // namespace packages::signin::detail
