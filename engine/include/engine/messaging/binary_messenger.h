#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/messaging/standard_codec.h"

namespace engine {

// Called once with the reply bytes; an empty buffer means nobody handled the message.
using BinaryReply = std::function<void(const ByteBuffer& reply)>;
// Handles one incoming message; must call `reply` exactly once, now or later, on the main thread.
using BinaryMessageHandler = std::function<void(const ByteBuffer& message, BinaryReply reply)>;

// One side of a set of named channels. Each side sends to the other side's handlers and keeps its
// own. Every member is called on the main thread; replies arrive on the main thread too.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  // Delivers `message` to the other side's handler for `channel`. `reply` may be empty when the
  // sender wants no answer.
  virtual void send(std::string_view channel, ByteBuffer message, BinaryReply reply = {}) = 0;
  // Installs the handler for `channel` on this side, replacing any; an empty handler removes it.
  virtual void setMessageHandler(std::string_view channel, BinaryMessageHandler handler) = 0;
};

// The handlers of one side, keyed by channel name. Messengers use it to route what arrives.
class ChannelHandlers {
 public:
  // Empty handler removes the entry.
  void set(std::string_view channel, BinaryMessageHandler handler);
  bool has(std::string_view channel) const;
  // Runs the handler for `channel`, or replies with an empty buffer when there is none.
  void dispatch(std::string_view channel, const ByteBuffer& message, BinaryReply reply) const;

 private:
  std::map<std::string, BinaryMessageHandler, std::less<>> handlers_;
};

}  // namespace engine
