#pragma once

#include <string>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace packages::os {

// Shares a text through the share plugin; on the desktop the text is put on the clipboard.
// Main thread only; the messenger must outlive every call.
class Share {
 public:
  explicit Share(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}

  // Completes once the text was handed over; fails with Error(platform) when it was not.
  toolkit::Future<void> share(const std::string& text) const;

 private:
  engine::BinaryMessenger* messenger_;
};

}  // namespace packages::os
