#include "toolkit/testing/headless/messenger_pair.h"

#include <exception>
#include <map>
#include <utility>

#include "toolkit/async/event_loop.h"
#include "toolkit/foundation/debug_log.h"

namespace engine {

namespace {

class Side final : public BinaryMessenger {
 public:
  Side(HeadlessMessengerPair::Shared& shared, int index) : shared_(shared), index_(index) {}

  void send(std::string_view channel, ByteBuffer message, BinaryReply reply) override;
  void setMessageHandler(std::string_view channel, BinaryMessageHandler handler) override {
    if (handler) {
      handlers_.insert_or_assign(std::string(channel), std::move(handler));
    } else if (auto it = handlers_.find(channel); it != handlers_.end()) {
      handlers_.erase(it);
    }
  }

  // Null when this side has no handler for the channel.
  const BinaryMessageHandler* handlerFor(std::string_view channel) const {
    auto it = handlers_.find(channel);
    return it == handlers_.end() ? nullptr : &it->second;
  }

 private:
  HeadlessMessengerPair::Shared& shared_;
  int index_;
  std::map<std::string, BinaryMessageHandler, std::less<>> handlers_;
};

}  // namespace

struct HeadlessMessengerPair::Shared : std::enable_shared_from_this<Shared> {
  explicit Shared(toolkit::EventLoop& l) : loop(&l), app(*this, 0), plugin(*this, 1) {}

  Side& side(int index) { return index == 0 ? app : plugin; }

  // Runs on the loop: hands the message to the receiving side's handler, which answers through
  // a one-shot responder that carries the answer back as another task.
  void deliver(int to, const std::string& channel, const ByteBuffer& message, BinaryReply reply) {
    auto weak = weak_from_this();
    auto answered = std::make_shared<bool>(false);
    BinaryReply respond = [weak, answered, channel,
                           reply = std::move(reply)](const ByteBuffer& bytes) {
      if (*answered) {
        toolkit::debugLog("Channel " + channel + " answered twice; the second answer is dropped");
        return;
      }
      *answered = true;
      auto self = weak.lock();
      if (!self) return;
      self->loop->post([weak, reply, bytes] {
        auto alive = weak.lock();
        if (!alive) return;
        --alive->pending;
        if (reply) reply(bytes);
      });
    };

    const BinaryMessageHandler* handler = side(to).handlerFor(channel);
    if (!handler) {
      respond({});
      return;
    }
    // Copy: the handler may replace itself while it runs.
    BinaryMessageHandler run = *handler;
    try {
      run(message, respond);
    } catch (...) {
      // The caller must not wait forever on a handler that failed before answering; the
      // failure itself goes on to the loop's uncaught-error handler.
      if (!*answered) respond({});
      throw;
    }
  }

  toolkit::EventLoop* loop;
  Side app;
  Side plugin;
  int pending = 0;
};

namespace {

void Side::send(std::string_view channel, ByteBuffer message, BinaryReply reply) {
  ++shared_.pending;
  const int to = 1 - index_;
  shared_.loop->post([weak = shared_.weak_from_this(), to, channel = std::string(channel),
                      message = std::move(message), reply = std::move(reply)]() mutable {
    if (auto self = weak.lock()) self->deliver(to, channel, message, std::move(reply));
  });
}

}  // namespace

HeadlessMessengerPair::HeadlessMessengerPair(toolkit::EventLoop& loop)
    : shared_(std::make_shared<Shared>(loop)) {}

HeadlessMessengerPair::~HeadlessMessengerPair() = default;

BinaryMessenger& HeadlessMessengerPair::appSide() {
  return shared_->app;
}
BinaryMessenger& HeadlessMessengerPair::pluginSide() {
  return shared_->plugin;
}
int HeadlessMessengerPair::pendingCount() const {
  return shared_->pending;
}

}  // namespace engine
