#pragma once

#include <string>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace packages::os {

// Opens links in the system's default handler through the URL launcher plugin. Only http, https
// and mailto links can be opened; the plugin decides. Main thread only; the messenger must
// outlive every call.
class UrlLauncher {
 public:
  explicit UrlLauncher(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}

  // Whether launchUrl would hand `url` to the system.
  toolkit::Future<bool> canLaunchUrl(const std::string& url) const;
  // Completes once the system handler was started. Fails with Error(unsupported) for a link
  // that cannot be opened and Error(platform) when the system could not open it.
  toolkit::Future<void> launchUrl(const std::string& url) const;

 private:
  engine::BinaryMessenger* messenger_;
};

}  // namespace packages::os
