/*
 * Carries an event stream as method calls plus plain messages on one channel name. The listener
 * installs a raw handler for events, then invokes "listen"; the producer's method handler answers
 * it and hands onListen a sink. The sink sends success or error envelopes to the listener's side,
 * and an empty message ends the stream. Cancelling removes the listener's handler and invokes
 * "cancel". Sinks and subscriptions share a small State whose `active` flag is cleared once, after
 * which they do nothing.
 */
#include "engine/messaging/event_channel.h"

#include "engine/messaging/method_channel.h"

namespace engine {

struct EventSink::State {
  BinaryMessenger* messenger = nullptr;
  std::string channel;
  bool active = true;
};

void EventSink::success(const EncodableValue& event) const {
  if (!active()) return;
  state_->messenger->send(state_->channel, standard_codec::encodeSuccessEnvelope(event));
}

void EventSink::error(const std::string& code, const std::string& message,
                      const EncodableValue& details) const {
  if (!active()) return;
  state_->messenger->send(state_->channel,
                          standard_codec::encodeErrorEnvelope({code, message, details}));
}

// The flag is cleared before sending, so a second endOfStream, or any later event, is dropped.
void EventSink::endOfStream() const {
  if (!active()) return;
  state_->active = false;
  state_->messenger->send(state_->channel, {});
}

bool EventSink::active() const {
  return state_ && state_->active;
}

struct EventSubscription::State {
  BinaryMessenger* messenger = nullptr;
  std::string channel;
  bool active = true;
};

// The subscription being overwritten is cancelled first; otherwise its listener would stay
// installed with no one able to cancel it.
EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

EventSubscription::~EventSubscription() {
  cancel();
}

void EventSubscription::cancel() {
  if (!active()) return;
  state_->active = false;
  // Events already on their way are dropped by the listener's own check of `active`.
  state_->messenger->setMessageHandler(state_->channel, {});
  // No response is given, so the producer's answer to "cancel" is ignored.
  MethodChannel(*state_->messenger, state_->channel).invokeMethod("cancel", {});
}

bool EventSubscription::active() const {
  return state_ && state_->active;
}

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(&messenger), name_(std::move(name)) {}

void EventChannel::setStreamHandler(StreamHandler handler) const {
  if (!handler.onListen && !handler.onCancel) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  // An extra level of pointer, so that every copy of the handler below sees and replaces the same
  // current sink.
  auto current = std::make_shared<std::shared_ptr<EventSink::State>>();
  MethodChannel(*messenger_, name_)
      .setMethodCallHandler([messenger = messenger_, name = name_, handler = std::move(handler),
                             current](const MethodCall& call, MethodResult result) {
        auto deactivate = [&] {
          if (*current) (*current)->active = false;
          current->reset();
        };
        if (call.method == "listen") {
          // A new listener replaces the old one, whose sink must stop delivering.
          if (*current && handler.onCancel) handler.onCancel({});
          deactivate();
          auto state = std::make_shared<EventSink::State>();
          state->messenger = messenger;
          state->channel = name;
          *current = state;
          std::optional<MethodError> refused;
          // The sink is live during onListen, so events it sends there go out; a refusal then
          // kills it.
          if (handler.onListen) refused = handler.onListen(call.arguments, EventSink(state));
          if (refused) {
            deactivate();
            result.error(refused->code, refused->message, refused->details);
          } else {
            result.success();
          }
        } else if (call.method == "cancel") {
          // onCancel runs only when a listener was attached, so a repeated cancel is answered with
          // success without reaching the producer.
          bool had = static_cast<bool>(*current);
          deactivate();
          std::optional<MethodError> refused;
          if (had && handler.onCancel) refused = handler.onCancel(call.arguments);
          if (refused) {
            result.error(refused->code, refused->message, refused->details);
          } else {
            result.success();
          }
        } else {
          result.notImplemented();
        }
      });
}

EventSubscription EventChannel::listen(const EncodableValue& arguments,
                                       EventCallbacks callbacks) const {
  auto state = std::make_shared<EventSubscription::State>();
  state->messenger = messenger_;
  state->channel = name_;
  auto shared = std::make_shared<EventCallbacks>(std::move(callbacks));
  std::weak_ptr<EventSubscription::State> weak = state;
  // Installed before "listen" is sent, so events the producer sends from inside onListen already
  // find a handler. It holds the state weakly, so a destroyed subscription drops whatever still
  // arrives.
  messenger_->setMessageHandler(name_,
                                [weak, shared](const ByteBuffer& message, BinaryReply reply) {
                                  // Replies first, as every handler must reply exactly once,
                                  // whichever return below is taken.
                                  reply({});
                                  auto s = weak.lock();
                                  if (!s || !s->active) return;
                                  // An empty message is the end of the stream: the subscription
                                  // dies and onDone runs once.
                                  if (message.empty()) {
                                    s->active = false;
                                    s->messenger->setMessageHandler(s->channel, {});
                                    if (shared->onDone) shared->onDone();
                                    return;
                                  }
                                  MethodReply decoded;
                                  try {
                                    decoded = standard_codec::decodeEnvelope(message);
                                  } catch (const CodecError& e) {
                                    if (shared->onError)
                                      shared->onError({"decode-error", e.what(), {}});
                                    return;
                                  }
                                  if (decoded.error) {
                                    if (shared->onError) shared->onError(*decoded.error);
                                  } else if (shared->onEvent) {
                                    shared->onEvent(*decoded.value);
                                  }
                                });
  // Used for both a refused listen and a side with no stream handler; it clears the subscription
  // only if it is still active, so a cancel that came earlier is not undone.
  auto fail = [weak, shared](const MethodError& error) {
    if (auto s = weak.lock(); s && s->active) {
      s->active = false;
      s->messenger->setMessageHandler(s->channel, {});
    }
    if (shared->onListenFailed) shared->onListenFailed(error);
  };
  MethodChannel(*messenger_, name_)
      .invokeMethod("listen", arguments,
                    {.onSuccess = {}, .onError = fail, .onNotImplemented = [fail] {
                       fail({"not-implemented", "no stream handler", {}});
                     }});
  return EventSubscription(std::move(state));
}

}  // namespace engine
