#pragma once

// A documents client whose calls pass through a gate on their way to a test backend's plugin:
// the calls the test picks are refused with the code "io", the others go through unchanged,
// after an optional step of the test's own.
// One-shot calls only (reads and writes); live listeners are not carried.

#include <functional>
#include <string>
#include <utility>

#include "backend/documents.h"
#include "contract/documents.h"
#include "engine/messaging/method_channel.h"
#include "tests/support/backend_fixture.h"
#include "toolkit/async/future.h"
#include "toolkit/testing/headless/messenger_pair.h"

namespace app::testing {

class GatedDocuments {
 public:
  // Told each call's method ("get", "query", "set", "update", "add", ...) and its "path" or
  // query "collection"; true refuses it.
  using Refuse = std::function<bool(const std::string& method, const std::string& path)>;

  // Runs before a call that passes the gate; the call goes on once the future completes (so a
  // test can let another writer in just before it).
  using Before =
      std::function<toolkit::Future<void>(const std::string& method, const std::string& path)>;

  GatedDocuments(TestBackend& backend, Refuse refuse, Before before = {})
      : pair_(backend.loop()),
        refuse_(std::move(refuse)),
        before_(std::move(before)),
        db(pair_.appSide()) {
    engine::MethodChannel forward(backend.appMessenger(), contract::documents::kChannel);
    engine::MethodChannel(pair_.pluginSide(), contract::documents::kChannel)
        .setMethodCallHandler(
            [this, forward](const engine::MethodCall& call, engine::MethodResult result) {
              const std::string path = pathOf(call.arguments);
              if (refuse_(call.method, path)) {
                ++refused;
                result.error("io", "refused by the test");
                return;
              }
              const auto pass = [forward, call, result] {
                forward.invokeMethod(
                    call.method, call.arguments,
                    {.onSuccess =
                         [result](const engine::EncodableValue& v) mutable { result.success(v); },
                     .onError =
                         [result](const engine::MethodError& e) mutable {
                           result.error(e.code, e.message);
                         },
                     .onNotImplemented = [result]() mutable { result.notImplemented(); }});
              };
              if (!before_) {
                pass();
                return;
              }
              (void)before_(call.method, path).then([pass] { pass(); });
            });
  }

  int refused = 0;

 private:
  static const engine::EncodableValue* member(const engine::EncodableValue& map,
                                              const std::string& key) {
    if (!map.is<engine::EncodableMap>()) return nullptr;
    for (const auto& [k, v] : map.get<engine::EncodableMap>()) {
      if (k.is<std::string>() && k.get<std::string>() == key) return &v;
    }
    return nullptr;
  }
  static std::string pathOf(const engine::EncodableValue& arguments) {
    const engine::EncodableValue* value = member(arguments, "path");
    if (value == nullptr) value = member(arguments, "collection");
    if (const engine::EncodableValue* query = member(arguments, "query")) {
      value = member(*query, "collection");
    }
    return value != nullptr && value->is<std::string>() ? value->get<std::string>() : "";
  }

  engine::HeadlessMessengerPair pair_;
  Refuse refuse_;
  Before before_;

 public:
  backend::Documents db;
};

}  // namespace app::testing
