/*
 * Implements BinaryMessenger on top of the engine's C services table. Outgoing sends pass the
 * reply to the engine as heap-held user data. Handler registration is stored locally and announced
 * through set_channel_handler, and messages arriving from the engine are dispatched to those
 * handlers with a reply that answers by response handle.
 */
#include "engine/app_messenger.h"

#include <memory>
#include <string>

namespace engine {
namespace {

void deliverReply(const std::uint8_t* data, std::size_t size, void* replyData) {
  // Taking ownership here deletes the BinaryReply after its single call; a null data pointer
  // becomes an empty reply.
  std::unique_ptr<BinaryReply> reply(static_cast<BinaryReply*>(replyData));
  (*reply)(data ? ByteBuffer(data, data + size) : ByteBuffer());
}

}  // namespace

void AppMessenger::send(std::string_view channel, ByteBuffer message, BinaryReply reply) {
  // Copied into a std::string because a string_view need not be NUL-terminated and the C call
  // needs c_str().
  std::string name(channel);
  if (!reply) {
    services_->send_platform_message(services_->engine, name.c_str(), message.data(),
                                     message.size(), nullptr, nullptr);
    return;
  }
  // Ownership passes to the engine, which hands it back exactly once to deliverReply.
  auto holder = std::make_unique<BinaryReply>(std::move(reply));
  services_->send_platform_message(services_->engine, name.c_str(), message.data(), message.size(),
                                   &deliverReply, holder.release());
}

void AppMessenger::setMessageHandler(std::string_view channel, BinaryMessageHandler handler) {
  bool enabled = static_cast<bool>(handler);
  handlers_.set(channel, std::move(handler));
  services_->set_channel_handler(services_->engine, std::string(channel).c_str(), enabled ? 1 : 0);
}

void AppMessenger::handlePlatformMessage(const char* channel, const std::uint8_t* data,
                                         std::size_t size, std::uint64_t responseHandle) {
  const OrvellaEngineServices* services = services_;
  handlers_.dispatch(channel ? channel : "", ByteBuffer(data, data + size),
                     [services, responseHandle](const ByteBuffer& reply) {
                       services->respond_platform_message(services->engine, responseHandle,
                                                          reply.data(), reply.size());
                     });
}

}  // namespace engine
