#include "plugins/backend/core_plugin.h"

#include <optional>

#include "async_answer.h"
#include "codec.h"
#include "contract/backend_core.h"
#include "serial_worker.h"

namespace plugins {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodCall;
using engine::MethodResult;

namespace {

// The request of initializeApp, read through the contract's reader (MalformedMessage,
// answered bad-request, for a malformed one).
struct InitializeAppRequest {
  std::string name;  // the app's name for the backend, echoed in the answer
};

InitializeAppRequest decodeInitializeApp(const EncodableValue& arguments) {
  const auto& args = contract::asMap(arguments);
  InitializeAppRequest request{contract::requireString(args, contract::core::key::kName)};
  // The embedded backend needs none of the options, but a malformed record is still a
  // caller's bug worth hearing about. Their values are never logged.
  for (const auto& [key, value] : contract::requireMap(args, contract::core::key::kOptions)) {
    if (!key.is<std::string>() || !(value.is<std::string>() || value.isNull())) {
      throw contract::MalformedMessage("options must map names to strings");
    }
  }
  return request;
}

}  // namespace

struct CorePlugin::Core : std::enable_shared_from_this<CorePlugin::Core> {
  Core(const PluginHost& h, std::shared_ptr<BackendStores> s) : host(h), stores(std::move(s)) {}

  PluginHost host;
  std::shared_ptr<BackendStores> stores;
  std::optional<SerialWorker> worker{std::in_place};

  void handle(const MethodCall& call, MethodResult result) {
    try {
      if (call.method == contract::core::method::kInitializeApp) {
        auto request = decodeInitializeApp(call.arguments);
        initializeApp(std::move(request), result);
      } else {
        result.notImplemented();
      }
    } catch (...) {
      answerCurrentException(result);
    }
  }

  void initializeApp(InitializeAppRequest request, MethodResult result) {
    answerFromWorker(
        *worker, host, weak_from_this(), std::move(result), [this, name = std::move(request.name)] {
          try {
            stores->documents();
            stores->files();
          } catch (const store::StoreError& e) {
            // Why it failed matters more to the user than the store's own code.
            throw store::StoreError(e.code(), std::string("backend unavailable: ") + e.what());
          }
          return EncodableValue(EncodableMap{{contract::core::key::kName, name}});
        });
  }
};

CorePlugin::CorePlugin(const PluginHost& host, std::shared_ptr<BackendStores> stores)
    : core_(std::make_shared<Core>(host, std::move(stores))) {
  engine::MethodChannel(host.messenger, contract::core::kChannel)
      .setMethodCallHandler([core = core_.get()](const MethodCall& call, MethodResult result) {
        core->handle(call, std::move(result));
      });
}

CorePlugin::~CorePlugin() {
  engine::MethodChannel(core_->host.messenger, contract::core::kChannel).setMethodCallHandler({});
  core_->worker.reset();
}

AuthPlugin::AuthPlugin(const PluginHost& host) : messenger_(&host.messenger) {
  engine::MethodChannel(host.messenger, contract::auth::kChannel)
      .setMethodCallHandler([](const MethodCall& call, MethodResult result) {
        if (call.method == contract::auth::method::kCurrentUser) {
          result.success();  // nobody is ever signed in on this client
        } else if (call.method == contract::auth::method::kSignOut) {
          result.success();
        } else {
          result.notImplemented();
        }
      });
}

AuthPlugin::~AuthPlugin() {
  engine::MethodChannel(*messenger_, contract::auth::kChannel).setMethodCallHandler({});
}

}  // namespace plugins
