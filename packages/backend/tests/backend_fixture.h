#pragma once

// One app talking to the real bridge plugins through the headless engine's channels, on a
// temporary backend folder. A second app on the same folder (another process in real life)
// is one more Client, on a messenger pair of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/errors.h"
#include "backend/testing/backend_client.h"
#include "backend/testing/loop_pump.h"
#include "toolkit/testing/headless/headless_engine.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"
#include "toolkit/testing/temp_dir.h"

namespace backend::testing {

using ::toolkit::testing::TempDir;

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
    return pump_.pumpUntil(done, limit);
  }
  // Lets work already under way arrive (for "nothing more comes" checks).
  void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
  }

  // The future's value, or its error rethrown; fails the test when it never completes.
  template <class T>
  T await(toolkit::Future<T> future) {
    return pump_.await(std::move(future));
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
  LoopPump pump_{engine_.loop()};
  bool engineMessengersTaken_ = false;
  std::vector<std::unique_ptr<engine::HeadlessMessengerPair>> extraMessengers_;
};

// One app: clients on the app end, the four bridge plugins on the native end.
class Client : public BackendClient {
 public:
  Client(MainLoop& main, const std::filesystem::path& backendDir)
      : BackendClient(main.loop(), main.nextMessengers(), backendDir) {}
};

}  // namespace backend::testing
