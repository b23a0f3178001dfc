#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/messaging/binary_messenger.h"

namespace engine {

// The handler's side of one call. Copies share one reply: the first answer is sent, later ones
// are ignored. When the last copy goes away unanswered, the caller gets the error
// "unanswered", so a forgotten reply never leaves the caller waiting.
class MethodResult {
 public:
  explicit MethodResult(BinaryReply reply);
  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::string& message = {},
             const EncodableValue& details = {});
  void notImplemented();
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// What the caller of a method wants to hear; each member may be empty. Exactly one runs.
struct MethodResponse {
  std::function<void(const EncodableValue& result)> onSuccess{};
  std::function<void(const MethodError& error)> onError{};
  std::function<void()> onNotImplemented{};
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult result)>;

// A named channel of method calls over a messenger (one call, one reply), usable from either side.
// The messenger must outlive the channel object's use; the channel object itself may be dropped
// after setting a handler (the handler stays with the messenger).
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger& messenger, std::string name);

  const std::string& name() const { return name_; }
  // A reply that cannot be decoded reaches onError with code "decode-error".
  void invokeMethod(const std::string& method, const EncodableValue& arguments,
                    MethodResponse response = {}) const;
  // Installs the handler of this side; an empty handler removes it (calls then answer "not
  // implemented"). A message that is not a method call is answered with error "decode-error".
  void setMethodCallHandler(MethodCallHandler handler) const;

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

}  // namespace engine
