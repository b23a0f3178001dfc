#pragma once

// One app talking to the real bridge plugins through the headless engine's channels, on a
// temporary backend folder. A second app on the same folder (another process in real life)
// is one more Client, on a messenger pair of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "backend/auth.h"
#include "backend/documents.h"
#include "backend/storage.h"
#include "plugins/backend/core_plugin.h"
#include "plugins/backend/documents_plugin.h"
#include "plugins/backend/storage_plugin.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"
#include "toolkit/testing/await_future.h"
#include "toolkit/testing/headless/headless_engine.h"

namespace backend::testing {

// A fresh folder under the system temp folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvella-backend-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The headless engine whose loop every client and plugin of a test shares (one main thread).
// The store's threads run on real time, so the engine does too.
class MainLoop {
 public:
  toolkit::EventLoop& loop() { return engine_.loop(); }

  // The engine's own channels for the first app, a pair of its own for each further one.
  engine::HeadlessMessengerPair& nextMessengers() {
    if (!engineMessengersTaken_) {
      engineMessengersTaken_ = true;
      return engine_.messengers();
    }
    return *extraMessengers_.emplace_back(
        std::make_unique<engine::HeadlessMessengerPair>(engine_.loop()));
  }

  // Runs the loop until `done` or the time is up; worker and store threads post meanwhile.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      loop().runUntilIdle();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Lets work already under way arrive (for "nothing more comes" checks).
  void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
  }

  // The future's value, or its error rethrown; fails the test when it never completes.
  template <class T>
  T await(toolkit::Future<T> future) {
    return toolkit::testing::awaitFuture(
        std::move(future), [this](const std::function<bool()>& done) { return pumpUntil(done); });
  }

  // The error code a failing future gives ("" when it succeeds or fails otherwise).
  template <class T>
  std::string awaitErrorCode(toolkit::Future<T> future) {
    try {
      await(std::move(future));
    } catch (const BackendError& e) {
      return e.code();
    } catch (const std::exception& e) {
      return std::string("not a backend error: ") + e.what();
    }
    return "";
  }

 private:
  engine::HeadlessEngine engine_{engine::HeadlessEngineOptions{.fakeClock = false}};
  bool engineMessengersTaken_ = false;
  std::vector<std::unique_ptr<engine::HeadlessMessengerPair>> extraMessengers_;
};

// One app: clients on the app end, the four bridge plugins on the native end.
class Client {
 public:
  Client(MainLoop& main, const std::filesystem::path& backendDir)
      : pair_(main.nextMessengers()),
        host_{.messenger = pair_.pluginSide(),
              .postToMainThread =
                  [loop = &main.loop()](std::function<void()> task) {
                    loop->postFromAnyThread(std::move(task));
                  },
              .backendDir = backendDir},
        stores_(std::make_shared<plugins::BackendStores>(backendDir)),
        documentsPlugin_(host_, stores_),
        authPlugin_(host_),
        corePlugin_(host_, stores_),
        storagePlugin_(host_, stores_),
        db(pair_.appSide()),
        storage(pair_.appSide()),
        auth(pair_.appSide()) {}

  engine::BinaryMessenger& appMessenger() { return pair_.appSide(); }

 private:
  engine::HeadlessMessengerPair& pair_;
  plugins::PluginHost host_;
  std::shared_ptr<plugins::BackendStores> stores_;
  plugins::DocumentsPlugin documentsPlugin_;
  plugins::AuthPlugin authPlugin_;
  plugins::CorePlugin corePlugin_;
  plugins::StoragePlugin storagePlugin_;

 public:
  Documents db;
  Storage storage;
  Auth auth;
};

}  // namespace backend::testing
