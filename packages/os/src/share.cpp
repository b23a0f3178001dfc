#include "packages/os/share.h"

#include "packages/os/channel_call.h"
#include "plugins/os/channels.h"

namespace packages::os {

namespace ch = plugins::os::channels;

toolkit::Future<void> Share::share(const std::string& text) const {
  return detail::invokeChannel(*messenger_, ch::kShare, ch::kShareText,
                               engine::EncodableMap{{"text", text}})
      .then([](const engine::EncodableValue&) {});
}

}  // namespace packages::os
