// Waiting for a future from a test that drives its own loop: the value, the error, giving up,
// and a future that completes after the wait gave up.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"
#include "toolkit/testing/await_future.h"

namespace {

class toolkit_testing_AwaitFuture : public ::testing::Test {
 protected:
  toolkit_testing_AwaitFuture() {
    loop.setUncaughtErrorHandler(
        [this](std::exception_ptr e) { uncaught.push_back(toolkit::describeException(e)); });
  }

  // Runs the loop until `done` or until it has nothing left to run.
  bool pumpUntil(const std::function<bool()>& done) {
    loop.runUntilIdle();
    return done();
  }
  template <class T>
  T await(toolkit::Future<T> future) {
    return toolkit::testing::awaitFuture(
        std::move(future), [this](const std::function<bool()>& done) { return pumpUntil(done); });
  }

  toolkit::EventLoop loop{std::make_unique<toolkit::FakeClock>()};
  toolkit::LoopScope scope{loop};
  std::vector<std::string> uncaught;
};

TEST_F(toolkit_testing_AwaitFuture, AnswersTheValueOrRethrowsTheError) {
  toolkit::Completer<std::string> value;
  loop.post([value]() mutable { value.complete("ready"); });
  EXPECT_EQ(await(value.future()), "ready");

  toolkit::Completer<void> failing;
  loop.post([failing]() mutable {
    failing.completeError(toolkit::makeError(toolkit::ErrorKind::notFound, "gone"));
  });
  EXPECT_THROW(await(failing.future()), toolkit::Error);
  EXPECT_TRUE(uncaught.empty());
}

// Gives up on `future` (the pump answers false at once) and returns, so that the frame the wait
// ran in is gone by the time the future completes.
[[gnu::noinline]] void giveUpOn(toolkit::Future<std::shared_ptr<int>> future) {
  EXPECT_THROW(toolkit::testing::awaitFuture(std::move(future),
                                             [](const std::function<bool()>&) { return false; }),
               std::runtime_error);
}

// The wait's listener stays registered after it gave up. Completing the future afterwards must
// land in memory that is still the wait's (valgrind and ASan see a write into a returned frame
// otherwise) and be freed with the listener: a copy of the value made into a dead frame is
// never destroyed, which the token's count shows.
TEST_F(toolkit_testing_AwaitFuture, FutureCompletedAfterTheWaitGaveUpIsHarmless) {
  toolkit::Completer<std::shared_ptr<int>> late;
  giveUpOn(late.future());

  const auto token = std::make_shared<int>(7);
  late.complete(token);
  loop.runUntilIdle();

  EXPECT_EQ(await(late.future()), token);  // still readable by a later wait
  late = {};  // the last handle on the state, and with it the value it holds
  loop.runUntilIdle();
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
