/*
 * Asks the URL launcher channel whether a link can be opened, or asks it to open one. Both calls
 * go through invokeChannel, so error replies keep its kind mapping.
 */
#include "packages/os/url_launcher.h"

#include "contract/errors.h"
#include "contract/os.h"
#include "packages/os/channel_call.h"
#include "toolkit/async/error.h"

namespace packages::os {

namespace ch = contract::os;

toolkit::Future<bool> UrlLauncher::canLaunchUrl(const std::string& url) const {
  return detail::invokeChannel(*messenger_, ch::kUrlLauncher, ch::kCanLaunch,
                               engine::EncodableMap{{"url", url}})
      .then([](const engine::EncodableValue& reply) {
        // Any other reply type, null included, fails with typeError instead of being read as
        // false.
        if (!reply.is<bool>()) {
          throw toolkit::Error(toolkit::ErrorKind::typeError, "canLaunch answered a non-bool");
        }
        return reply.get<bool>();
      });
}

toolkit::Future<void> UrlLauncher::launchUrl(const std::string& url) const {
  return detail::invokeChannel(*messenger_, ch::kUrlLauncher, ch::kLaunch,
                               engine::EncodableMap{{"url", url}})
      .then([](const engine::EncodableValue&) {});
}

}  // namespace packages::os
