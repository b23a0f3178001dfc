#pragma once

#include <memory>
#include <string>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/event_loop.h"

namespace plugins::os::testing {

// Two connected messenger sides whose deliveries and replies are tasks of one toolkit event
// loop, as on the host: a call is never answered inside send(), and the loop's runUntilIdle()
// carries a whole exchange through.
class LoopMessengerPair {
 public:
  class Side : public engine::BinaryMessenger {
   public:
    Side(toolkit::EventLoop& loop, engine::ChannelHandlers& mine, engine::ChannelHandlers& theirs)
        : loop_(loop), mine_(mine), theirs_(theirs) {}
    void send(std::string_view channel, engine::ByteBuffer message,
              engine::BinaryReply reply) override {
      loop_.post([this, channel = std::string(channel), message = std::move(message),
                  reply = std::move(reply)] {
        theirs_.dispatch(channel, message, [this, reply](const engine::ByteBuffer& bytes) {
          if (reply) loop_.post([reply, bytes] { reply(bytes); });
        });
      });
    }
    void setMessageHandler(std::string_view channel,
                           engine::BinaryMessageHandler handler) override {
      mine_.set(channel, std::move(handler));
    }

   private:
    toolkit::EventLoop& loop_;
    engine::ChannelHandlers& mine_;
    engine::ChannelHandlers& theirs_;
  };

  explicit LoopMessengerPair(toolkit::EventLoop& loop)
      : native_(loop, nativeHandlers_, appHandlers_), app_(loop, appHandlers_, nativeHandlers_) {}

  Side& native() { return native_; }
  Side& app() { return app_; }

 private:
  engine::ChannelHandlers nativeHandlers_, appHandlers_;
  Side native_;
  Side app_;
};

}  // namespace plugins::os::testing
