#pragma once

#include <deque>
#include <functional>

#include "engine/messaging/binary_messenger.h"

namespace engine::testing {

// Two connected messenger sides in one process. Deliveries and replies are queued until
// drain(), as they would be on a real event loop, so tests see the asynchrony.
class LoopbackPair {
 public:
  class Side : public BinaryMessenger {
   public:
    Side(LoopbackPair& pair, ChannelHandlers& mine, ChannelHandlers& theirs)
        : pair_(pair), mine_(mine), theirs_(theirs) {}
    void send(std::string_view channel, ByteBuffer message, BinaryReply reply) override {
      pair_.queue_.push_back([this, channel = std::string(channel), message = std::move(message),
                              reply = std::move(reply)]() mutable {
        theirs_.dispatch(channel, message, [this, reply](const ByteBuffer& r) {
          if (reply) pair_.queue_.push_back([reply, r] { reply(r); });
        });
      });
    }
    void setMessageHandler(std::string_view channel, BinaryMessageHandler handler) override {
      mine_.set(channel, std::move(handler));
    }

   private:
    LoopbackPair& pair_;
    ChannelHandlers& mine_;
    ChannelHandlers& theirs_;
  };

  Side& native() { return native_; }
  Side& app() { return app_; }
  void drain() {
    while (!queue_.empty()) {
      auto task = std::move(queue_.front());
      queue_.pop_front();
      task();
    }
  }

 private:
  ChannelHandlers nativeHandlers_, appHandlers_;
  std::deque<std::function<void()>> queue_;
  Side native_{*this, nativeHandlers_, appHandlers_};
  Side app_{*this, appHandlers_, nativeHandlers_};
};

}  // namespace engine::testing
