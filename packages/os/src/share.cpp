/*
 * Sends the text to the share channel and completes once the plugin replies. The reply itself is
 * ignored, and channel errors keep the kinds invokeChannel gives them.
 */
#include "packages/os/share.h"

#include "contract/errors.h"
#include "contract/os.h"
#include "packages/os/channel_call.h"

namespace packages::os {

namespace ch = contract::os;

toolkit::Future<void> Share::share(const std::string& text) const {
  return detail::invokeChannel(*messenger_, ch::kShare, ch::kShareText,
                               engine::EncodableMap{{"text", text}})
      .then([](const engine::EncodableValue&) {});
}

}  // namespace packages::os
