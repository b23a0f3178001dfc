// The bridges as the host registers them: through engine registrars, answering on the main
// thread's task runner.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "contract/backend_core.h"
#include "contract/documents.h"
#include "engine/messaging/method_channel.h"
#include "engine/task_runner.h"
#include "plugins/backend/backend_bridges.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/testing/temp_dir.h"

namespace plugins {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// Registers all four bridges through PluginRegistrars that share one TaskRunner, makes one call on
// each channel, and then checks that the channels are free again once the bridges are destroyed.
TEST(BackendBridges, AnswerThroughTheRegistrarsTaskRunner) {
  const toolkit::testing::TempDir temp("orvella-bridges");
  const std::filesystem::path& dir = temp.path();

  toolkit::EventLoop loop;
  toolkit::LoopScope scope(loop);
  engine::HeadlessMessengerPair pair(loop);
  // Separate from loop: the bridges answer through this runner, so waiting for a reply means
  // pumping both.
  engine::TaskRunner tasks;
  {
    // Scoped to the block, so the bridges are destroyed before the final check.
    BackendBridges bridges(dir);
    engine::PluginRegistrar documents("DocumentsBridgePlugin", pair.pluginSide(), tasks);
    engine::PluginRegistrar auth("AuthBridgePlugin", pair.pluginSide(), tasks);
    engine::PluginRegistrar core("BackendCoreBridgePlugin", pair.pluginSide(), tasks);
    engine::PluginRegistrar storage("StorageBridgePlugin", pair.pluginSide(), tasks);
    bridges.registerDocuments(&documents);
    bridges.registerAuth(&auth);
    bridges.registerCore(&core);
    bridges.registerStorage(&storage);
    // A null registrar leaves the earlier storage registration in place, as the later delete call
    // shows.
    bridges.registerStorage(nullptr);  // an engine that is not running: nothing changes

    auto call = [&](const char* channel, const char* method, EncodableValue args) {
      std::optional<std::string> outcome;
      engine::MethodChannel(pair.appSide(), channel)
          .invokeMethod(method, args,
                        {.onSuccess = [&](const EncodableValue&) { outcome = "success"; },
                         .onError = [&](const engine::MethodError& e) { outcome = e.code; },
                         .onNotImplemented = [&] { outcome = "not implemented"; }});
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // Each round runs the messenger loop, then the registrar tasks that are due, until an answer
      // arrives or 10 s pass.
      while (!outcome && std::chrono::steady_clock::now() < until) {
        loop.runUntilIdle();
        tasks.runDueTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A call that never answers yields "no answer", which fails the comparison with its expected
      // outcome instead of hanging.
      return outcome.value_or("no answer");
    };

    EXPECT_EQ(call(contract::core::kChannel, "initializeApp",
                   EncodableMap{{"name", "[DEFAULT]"}, {"options", EncodableMap{}}}),
              "success");
    EXPECT_EQ(call(contract::documents::kChannel, "set",
                   EncodableMap{{"path", "Users/a"}, {"data", EncodableMap{{"n", 1}}}}),
              "success");
    // signOut takes a null argument.
    EXPECT_EQ(call(contract::auth::kChannel, "signOut", {}), "success");
    // The storage channel's name is spelled out here rather than taken from a contract header.
    EXPECT_EQ(call("orvella/backend/storage", "delete", EncodableMap{{"path", "uploads/x"}}),
              "success");
  }
  // Gone with the bridges: the channels answer "not implemented" again.
  std::optional<bool> empty;
  // Raw bytes rather than a method call; an empty reply means no handler took them.
  pair.appSide().send(contract::documents::kChannel, {1, 2, 3},
                      [&](const engine::ByteBuffer& reply) { empty = reply.empty(); });
  // No timeout here: the loop runs until the reply callback has fired.
  while (!empty)
    loop.runUntilIdle();
  EXPECT_TRUE(*empty);
}

}  // namespace
}  // namespace plugins
