/*
 * Registers a geolocation channel handler that answers every call with not implemented, whatever
 * its method or arguments; GeolocationPlugin installs it on construction and clears the channel's
 * handler on destruction.
 */
#include "contract/errors.h"
#include "contract/os.h"
#include "engine/messaging/method_channel.h"
#include "plugins/os/os_plugins.h"

namespace plugins::os {

void installGeolocationHandler(engine::BinaryMessenger& messenger) {
  engine::MethodChannel(messenger, contract::os::kGeolocation)
      .setMethodCallHandler(
          [](const engine::MethodCall&, engine::MethodResult result) { result.notImplemented(); });
}

GeolocationPlugin::GeolocationPlugin(const PluginHost& host) : messenger_(&host.messenger) {
  installGeolocationHandler(*messenger_);
}

GeolocationPlugin::~GeolocationPlugin() {
  engine::MethodChannel(*messenger_, contract::os::kGeolocation).setMethodCallHandler({});
}

}  // namespace plugins::os
