#pragma once

#include <string>

#include "engine/messaging/binary_messenger.h"
#include "engine/messaging/encodable_value.h"
#include "toolkit/async/future.h"

// Shared by the app-side clients of native plugins (the OS clients, the sign-in clients).
namespace packages::os::detail {

// Calls `method` on `channel` and completes with the reply's value. An error reply fails the
// future with a toolkit::Error whose kind follows the error code (bad arguments -> argument,
// refused URL -> unsupported, others -> platform); "not implemented" fails with unsupported.
// Main thread only; the messenger must outlive the call.
toolkit::Future<engine::EncodableValue> invokeChannel(engine::BinaryMessenger& messenger,
                                                      const std::string& channel,
                                                      const std::string& method,
                                                      const engine::EncodableValue& arguments);

}  // namespace packages::os::detail
