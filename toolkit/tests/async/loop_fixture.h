// A loop on a fake clock, current for the test, collecting uncaught errors as text.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"

namespace toolkit::testing {

using namespace std::chrono_literals;

class FakeLoopTest : public ::testing::Test {
 protected:
  FakeLoopTest() : loop(std::make_unique<FakeClock>()), scope(loop) {
    loop.setUncaughtErrorHandler(
        [this](std::exception_ptr e) { uncaught.push_back(describeException(e)); });
  }

  // Milliseconds of fake time since the loop was made.
  long long elapsedMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(loop.now() - FakeClock::kStart)
        .count();
  }

  EventLoop loop;
  LoopScope scope;
  std::vector<std::string> uncaught;
};

}  // namespace toolkit::testing
