#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/messaging/binary_messenger.h"

namespace engine {

// Where a stream handler puts events for its current listener. Once the listener cancels (or a
// new listen replaces it) the sink is dead and everything put into it is dropped.
class EventSink {
 public:
  void success(const EncodableValue& event) const;
  void error(const std::string& code, const std::string& message = {},
             const EncodableValue& details = {}) const;
  // Ends the stream; the sink is dead afterwards.
  void endOfStream() const;
  bool active() const;

 private:
  friend class EventChannel;
  struct State;
  explicit EventSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The producing side of an event channel. A returned error refuses the listen (or cancel).
struct StreamHandler {
  std::function<std::optional<MethodError>(const EncodableValue& arguments, EventSink sink)>
      onListen{};
  std::function<std::optional<MethodError>(const EncodableValue& arguments)> onCancel{};
};

// What a listener hears; every member may be empty.
struct EventCallbacks {
  std::function<void(const EncodableValue& event)> onEvent{};
  std::function<void(const MethodError& error)> onError{};
  std::function<void()> onDone{};
  // The producer refused the listen, or nobody produces on this channel (code "not-implemented").
  std::function<void(const MethodError& error)> onListenFailed{};
};

// A listener's hold on an event channel. Cancelling (or destroying it) stops event delivery at
// once and tells the producer; it is safe to cancel twice.
class EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(EventSubscription&&) noexcept = default;
  EventSubscription& operator=(EventSubscription&& other) noexcept;
  ~EventSubscription();
  void cancel();
  bool active() const;

 private:
  friend class EventChannel;
  struct State;
  explicit EventSubscription(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// A named stream of events over a messenger, one listener at a time. The producing side sets a
// stream handler; the listening side (the other side of the messenger) calls listen.
class EventChannel {
 public:
  EventChannel(BinaryMessenger& messenger, std::string name);

  const std::string& name() const { return name_; }
  // Empty handlers remove the producer.
  void setStreamHandler(StreamHandler handler) const;
  // One listener per channel and side: cancel an earlier subscription before listening again,
  // since cancelling it later would also remove the newer listener.
  EventSubscription listen(const EncodableValue& arguments, EventCallbacks callbacks) const;

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

}  // namespace engine
