// Two connected in-process messenger sides: what the app sends on one arrives at the handlers of
// the other (the plugins), and back. Stands in for the engine's channel transport in tests and
// tools, so that real packages can talk to real plugins without a window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/messaging/binary_messenger.h"

namespace toolkit {
class EventLoop;
}

namespace engine {

// Every message and every reply is delivered as a task of the loop, never inside send(), as
// the real engine does. Main thread only. The loop must outlive the pair; destroying the pair
// drops the messages and replies still queued (their reply callbacks are released unrun).
class HeadlessMessengerPair {
 public:
  explicit HeadlessMessengerPair(toolkit::EventLoop& loop);
  ~HeadlessMessengerPair();
  HeadlessMessengerPair(const HeadlessMessengerPair&) = delete;
  HeadlessMessengerPair& operator=(const HeadlessMessengerPair&) = delete;

  // The side the app (packages) holds.
  BinaryMessenger& appSide();
  // The side plugins register their handlers on.
  BinaryMessenger& pluginSide();

  // Messages sent so far and not yet answered, both directions (for settling tests).
  int pendingCount() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace engine
