#include "plugins/backend/core_plugin.h"

#include <optional>

#include "async_answer.h"
#include "backend_wire/core.h"
#include "backend_wire/values.h"
#include "codec.h"
#include "serial_worker.h"

namespace plugins {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

struct CorePlugin::Core : std::enable_shared_from_this<CorePlugin::Core> {
  Core(const PluginHost& h, std::shared_ptr<BackendStores> s) : host(h), stores(std::move(s)) {}

  PluginHost host;
  std::shared_ptr<BackendStores> stores;
  std::optional<SerialWorker> worker{std::in_place};

  void handle(const MethodCall& call, MethodResult result) {
    try {
      if (call.method != "initializeApp") {
        result.notImplemented();
        return;
      }
      const auto& args = codec::argumentsMap(call.arguments);
      const std::string name = codec::requireString(args, "name");
      // The embedded backend needs none of the options, but a malformed record is still a
      // caller's bug worth hearing about. Their values are never logged.
      for (const auto& [key, value] : codec::requireMap(args, "options")) {
        if (!key.is<std::string>() || !(value.is<std::string>() || value.isNull())) {
          throw codec::BadRequest("options must map names to strings");
        }
      }
      answerFromWorker(*worker, host, weak_from_this(), std::move(result), [this, name] {
        try {
          stores->documents();
          stores->files();
        } catch (const store::StoreError& e) {
          // Why it failed matters more to the user than the store's own code.
          throw store::StoreError(e.code(), std::string("backend unavailable: ") + e.what());
        }
        return EncodableValue(EncodableMap{{"name", name}});
      });
    } catch (...) {
      answerCurrentException(result);
    }
  }
};

CorePlugin::CorePlugin(const PluginHost& host, std::shared_ptr<BackendStores> stores)
    : core_(std::make_shared<Core>(host, std::move(stores))) {
  engine::MethodChannel(host.messenger, backend_wire::kCoreChannel)
      .setMethodCallHandler([core = core_.get()](const MethodCall& call, MethodResult result) {
        core->handle(call, std::move(result));
      });
}

CorePlugin::~CorePlugin() {
  engine::MethodChannel(core_->host.messenger, backend_wire::kCoreChannel).setMethodCallHandler({});
  core_->worker.reset();
}

AuthPlugin::AuthPlugin(const PluginHost& host) : messenger_(&host.messenger) {
  engine::MethodChannel(host.messenger, backend_wire::kAuthChannel)
      .setMethodCallHandler([](const MethodCall& call, MethodResult result) {
        if (call.method == "currentUser") {
          result.success();  // nobody is ever signed in on this client
        } else if (call.method == "signOut") {
          result.success();
        } else {
          result.notImplemented();
        }
      });
}

AuthPlugin::~AuthPlugin() {
  engine::MethodChannel(*messenger_, backend_wire::kAuthChannel).setMethodCallHandler({});
}

}  // namespace plugins
