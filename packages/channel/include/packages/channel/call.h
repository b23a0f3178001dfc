#pragma once

// The one way an app-side client calls a plugin and waits for its reply. Each client family
// says how a failure becomes its own error; the call, the decode and the error routes are here.

#include <exception>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/messaging/encodable_value.h"
#include "engine/messaging/method_channel.h"
#include "toolkit/async/future.h"

namespace packages::channel {

// How a client family turns a failed call into its own error.
struct Failures {
  // The plugin answered with an error.
  std::function<std::exception_ptr(const engine::MethodError& error)> onError;
  // Nothing answers `method` on `channel` (a plugin this platform does not have).
  std::function<std::exception_ptr(const std::string& channel, const std::string& method)>
      onNotImplemented;
};

// Calls `method` and completes with `decode(reply)`; an error reply, "not implemented" or a
// throwing decode fails the future (the decode's own exception is kept). Main thread only; the
// channel's messenger must outlive the call, the channel object itself need not.
template <class T>
toolkit::Future<T> call(const engine::MethodChannel& channel, const std::string& method,
                        const engine::EncodableValue& arguments,
                        std::function<T(const engine::EncodableValue&)> decode, Failures failures) {
  toolkit::Completer<T> completer;
  channel.invokeMethod(
      method, arguments,
      engine::MethodResponse{
          .onSuccess =
              [completer, decode = std::move(decode)](const engine::EncodableValue& reply) {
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
              [completer, onError = failures.onError](const engine::MethodError& error) {
                completer.completeError(onError(error));
              },
          .onNotImplemented = [completer, onNotImplemented = std::move(failures.onNotImplemented),
                               name = channel.name(),
                               method] { completer.completeError(onNotImplemented(name, method)); },
      });
  return completer.future();
}

}  // namespace packages::channel
