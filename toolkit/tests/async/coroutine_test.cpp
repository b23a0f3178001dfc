/*
 * Tests Future-returning coroutines and Task on the fixture's fake loop. They check that a
 * coroutine runs synchronously only up to its first co_await and resumes later as a microtask.
 * They also cover following the fake clock across chained awaits, passing exceptions through
 * co_await, and reporting unawaited failures exactly once. Further tests check that a suspended
 * frame is destroyed when its awaited future is abandoned or its loop is destroyed, and that work
 * completed from a worker resumes on the loop thread. The small coroutines here serve as fixtures
 * for those cases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "loop_fixture.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/async/timer.h"

namespace toolkit::testing {
namespace {

using ::testing::ElementsAre;

using CoroutineTest = FakeLoopTest;

Future<int> constant(int v) {
  co_return v;
}

Future<int> addLater(Future<int> a, Future<int> b, std::vector<std::string>& log) {
  log.push_back("start");
  // a comes from an already-finished coroutine, yet "got a" only appears after runUntilIdle, so
  // awaiting a completed future still suspends.
  int x = co_await a;
  log.push_back("got a");
  int y = co_await b;
  log.push_back("got b");
  co_return x + y;
}

TEST_F(CoroutineTest, AwaitedFuturesResumeOnTheLoopInOrder) {
  std::vector<std::string> log;
  Completer<int> b;
  Future<int> sum = addLater(constant(1), b.future(), log);
  EXPECT_THAT(log, ElementsAre("start")) << "runs synchronously to its first co_await only";
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("start", "got a"));
  // Completing b queues the resumption. After the next drain the sum is 1 + 41 = 42.
  b.complete(41);
  EXPECT_THAT(log, ElementsAre("start", "got a")) << "resumes as a microtask, not inside complete";
  int result = 0;
  sum.then([&](int v) { result = v; });
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("start", "got a", "got b"));
  EXPECT_EQ(result, 42);
}

Future<void> step(std::vector<std::string>& log, std::string name, Duration delay) {
  co_await Future<void>::delayed(delay);
  // Logs the name with the milliseconds elapsed since FakeClock::kStart, taken when the delay
  // ends.
  log.push_back(name + "@" +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   EventLoop::current()->now() - FakeClock::kStart)
                                   .count()));
}

Future<void> sequence(std::vector<std::string>& log) {
  co_await step(log, "one", 10ms);
  co_await step(log, "two", 5ms);
  log.push_back("end");
}

TEST_F(CoroutineTest, ChainsOfCoroutinesFollowTheFakeClock) {
  std::vector<std::string> log;
  bool done = false;
  sequence(log).then([&] { done = true; });
  // At 12 ms only the 10 ms step has finished. The 5 ms step started at 10 and is due at 15, so
  // advancing to 22 ms finishes it and the sequence.
  loop.advance(12ms);
  EXPECT_THAT(log, ElementsAre("one@10"));
  loop.advance(10ms);
  EXPECT_THAT(log, ElementsAre("one@10", "two@15", "end"));
  EXPECT_TRUE(done);
}

Future<int> failing() {
  // The throw happens after a suspension, so the error reaches callers through the future and not
  // synchronously.
  co_await yieldToLoop();
  throw Error(ErrorKind::notFound, "no document");
}

Future<std::string> recovering() {
  try {
    co_await failing();
    co_return "unreachable";
  } catch (const Error& e) {
    co_return std::string("recovered from ") + e.what();
  }
}

Future<int> passingOn() {
  // The failure skips the addition and fails passingOn's own future with the same error.
  co_return 1 + co_await failing();
}

TEST_F(CoroutineTest, ErrorsPropagateThroughCoAwait) {
  std::string recovered;
  recovering().then([&](const std::string& s) { recovered = s; });
  std::string passed;
  passingOn().catchError([&](std::exception_ptr e) {
    passed = describeException(e);
    return 0;
  });
  loop.runUntilIdle();
  EXPECT_EQ(recovered, "recovered from notFound: no document");
  EXPECT_EQ(passed, "notFound: no document");
  // Both failures were handled, one by try/catch and one by catchError, so nothing is reported.
  EXPECT_TRUE(uncaught.empty());
}

Task detachedFailure(bool& reachedAwait) {
  reachedAwait = true;
  co_await yieldToLoop();
  throw Error(ErrorKind::io, "upload failed");
}

TEST_F(CoroutineTest, ADetachedTaskThatThrowsReachesTheUncaughtHandlerOnce) {
  bool reached = false;
  detachedFailure(reached);
  // The body up to the first co_await runs inside the call itself.
  EXPECT_TRUE(reached);
  loop.runUntilIdle();
  // The second drain checks that the failure is not reported again.
  loop.runUntilIdle();
  EXPECT_THAT(uncaught, ElementsAre("io: upload failed"));
}

TEST_F(CoroutineTest, UnawaitedFailingCoroutineFutureIsReportedOnce) {
  (void)failing();
  loop.runUntilIdle();
  EXPECT_THAT(uncaught, ElementsAre("notFound: no document"));
}

// A local of the coroutine frame, so its destructor records when the frame is destroyed.
struct Flag {
  bool& destroyed;
  ~Flag() { destroyed = true; }
};

Task waitForever(Future<int> never, bool& destroyed, bool& resumed) {
  Flag flag{destroyed};
  co_await never;
  resumed = true;
}

TEST_F(CoroutineTest, ACoroutineWaitingOnAnAbandonedFutureIsDestroyedNotLeaked) {
  bool destroyed = false, resumed = false;
  {
    Completer<int> c;
    waitForever(c.future(), destroyed, resumed);
    loop.runUntilIdle();
    EXPECT_FALSE(destroyed);
  }
  // Leaving the block destroys the only completer, and the waiting frame goes with it.
  EXPECT_TRUE(destroyed) << "dropping the last completer releases the frame";
  EXPECT_FALSE(resumed);
}

TEST_F(CoroutineTest, DestroyingTheLoopReleasesFramesWaitingOnTimers) {
  bool destroyed = false, resumed = false;
  {
    EventLoop inner(std::make_unique<FakeClock>());
    LoopScope innerScope(inner);
    // The delay timer belongs to the inner loop. Destroying that loop drops the timer, the future
    // chain and the suspended frame waiting on it.
    waitForever(Future<void>::delayed(1s).then([] { return 1; }), destroyed, resumed);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(resumed);
}

Future<std::thread::id> resumeAfterWorker(EventLoop& loop) {
  Completer<int> fromWorker;
  // The worker gets its own copy of the completer and only posts to the loop, so complete runs
  // later, on the loop thread.
  std::thread worker(
      [&loop, fromWorker] { loop.postFromAnyThread([fromWorker] { fromWorker.complete(1); }); });
  // The post is only queued at this point. The completion happens during runUntilIdle on the test
  // thread.
  worker.join();
  co_await fromWorker.future();
  co_return std::this_thread::get_id();
}

TEST_F(CoroutineTest, WorkerResultsResumeTheCoroutineOnTheLoopThread) {
  std::thread::id resumedOn;
  resumeAfterWorker(loop).then([&](std::thread::id id) { resumedOn = id; });
  loop.runUntilIdle();
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace toolkit::testing
