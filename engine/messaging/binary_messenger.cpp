#include "engine/messaging/binary_messenger.h"

namespace engine {

void ChannelHandlers::set(std::string_view channel, BinaryMessageHandler handler) {
  if (handler) {
    handlers_.insert_or_assign(std::string(channel), std::move(handler));
  } else if (auto it = handlers_.find(channel); it != handlers_.end()) {
    handlers_.erase(it);
  }
}

bool ChannelHandlers::has(std::string_view channel) const {
  return handlers_.find(channel) != handlers_.end();
}

void ChannelHandlers::dispatch(std::string_view channel, const ByteBuffer& message,
                               BinaryReply reply) const {
  auto it = handlers_.find(channel);
  if (it == handlers_.end()) {
    if (reply) reply({});
    return;
  }
  // A copy, so that a handler that replaces itself while running stays alive until it returns.
  BinaryMessageHandler handler = it->second;
  handler(message, reply ? std::move(reply) : BinaryReply([](const ByteBuffer&) {}));
}

}  // namespace engine
