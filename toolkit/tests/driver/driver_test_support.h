// Runs a client on a thread of its own while the test's main thread keeps the headless
// engine's loop turning and draws the frames it asks for, as the real engine would.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>

#include "toolkit/testing/headless/headless_engine.h"

namespace toolkit::driver_testing {

inline void whileServing(engine::HeadlessEngine& engine, const std::function<void()>& client) {
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::thread thread([&] {
    try {
      client();
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  });
  while (!done) {
    engine.loop().runDue();
    if (engine.frameRequested()) engine.drawFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

inline engine::HeadlessEngineOptions realTimeEngine() {
  return {.surfaceSize = {400, 300}, .fakeClock = false, .appDataPrefix = "orvella-driver-test"};
}

}  // namespace toolkit::driver_testing
