#pragma once

#include <cstdint>
#include <string_view>

#include "engine/app_abi.h"
#include "engine/messaging/binary_messenger.h"

namespace engine {

// The app library's side of the channels, over the engine services it was given. The app
// forwards its platform_message callback to handlePlatformMessage. Main thread only; the
// services must outlive this object.
class AppMessenger : public BinaryMessenger {
 public:
  explicit AppMessenger(const OrvellaEngineServices& services) : services_(&services) {}

  void send(std::string_view channel, ByteBuffer message, BinaryReply reply = {}) override;
  void setMessageHandler(std::string_view channel, BinaryMessageHandler handler) override;

  void handlePlatformMessage(const char* channel, const std::uint8_t* data, std::size_t size,
                             std::uint64_t responseHandle);

 private:
  const OrvellaEngineServices* services_;
  ChannelHandlers handlers_;
};

}  // namespace engine
