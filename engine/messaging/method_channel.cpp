/*
 * Turns typed method calls into encoded messages on a BinaryMessenger and back. invokeMethod
 * encodes the call, sends it, and sorts the reply bytes into the success, error or not-implemented
 * callback. setMethodCallHandler decodes each incoming call and hands the handler a MethodResult
 * that wraps the messenger's reply. Copies of a MethodResult share one State, so the first answer
 * from any copy is the only one sent.
 */
#include "engine/messaging/method_channel.h"

namespace engine {

// Shared by every copy of a MethodResult. answered is set even when reply is empty, so later
// answers are dropped either way.
struct MethodResult::State {
  BinaryReply reply;
  bool answered = false;

  void send(const ByteBuffer& bytes) {
    if (answered) return;
    answered = true;
    if (reply) reply(bytes);
  }
  // Runs when the last MethodResult copy goes away, so a handler that drops its result without
  // answering still gets the caller an error instead of silence.
  ~State() {
    if (!answered) {
      send(standard_codec::encodeErrorEnvelope(
          {"unanswered", "the handler dropped the call without replying", {}}));
    }
  }
};

MethodResult::MethodResult(BinaryReply reply) : state_(std::make_shared<State>()) {
  state_->reply = std::move(reply);
}

void MethodResult::success(const EncodableValue& value) {
  state_->send(standard_codec::encodeSuccessEnvelope(value));
}

void MethodResult::error(const std::string& code, const std::string& message,
                         const EncodableValue& details) {
  state_->send(standard_codec::encodeErrorEnvelope({code, message, details}));
}

void MethodResult::notImplemented() {
  // An empty buffer is the not-implemented answer; invokeMethod maps an empty reply to
  // onNotImplemented.
  state_->send({});
}

bool MethodResult::answered() const {
  return state_->answered;
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 MethodResponse response) const {
  messenger_->send(name_, standard_codec::encodeMethodCall({method, arguments}),
                   [response = std::move(response)](const ByteBuffer& reply) {
                     if (reply.empty()) {
                       if (response.onNotImplemented) response.onNotImplemented();
                       return;
                     }
                     MethodReply decoded;
                     try {
                       decoded = standard_codec::decodeEnvelope(reply);
                     } catch (const CodecError& e) {
                       if (response.onError) response.onError({"decode-error", e.what(), {}});
                       return;
                     }
                     if (decoded.error) {
                       if (response.onError) response.onError(*decoded.error);
                     } else if (response.onSuccess) {
                       response.onSuccess(*decoded.value);
                     }
                   });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
  if (!handler) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  messenger_->setMessageHandler(
      name_, [handler = std::move(handler)](const ByteBuffer& message, BinaryReply reply) {
        MethodCall call;
        try {
          call = standard_codec::decodeMethodCall(message);
        } catch (const CodecError& e) {
          // A call that fails to decode never reaches the handler; the caller gets a decode-error
          // envelope instead.
          reply(standard_codec::encodeErrorEnvelope({"decode-error", e.what(), {}}));
          return;
        }
        handler(call, MethodResult(std::move(reply)));
      });
}

}  // namespace engine
