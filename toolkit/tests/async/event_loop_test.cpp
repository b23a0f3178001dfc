/*
 * Tests EventLoop and Timer. One group checks ordering: the microtasks queued during a task drain
 * before the next task, timers come after the tasks queued ahead of them, the fake clock fires
 * timers in due order, and runUntilIdle never moves time. Others cover periodic timers, throwing
 * callbacks going to the uncaught handler, and cancelling or dropping timers. The rest cover
 * wake-up requests to an embedder, posting from other threads, the lifetime of the RemoteLoop
 * handle, a real-clock run, LoopScope nesting and the default uncaught handler. Most tests use the
 * FakeLoopTest fixture, and a few build their own loop.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "loop_fixture.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/timer.h"
#include "toolkit/foundation/debug_log.h"

namespace toolkit::testing {
namespace {

using ::testing::ElementsAre;

using EventLoopTest = FakeLoopTest;

// A's nested microtasks run before B. The zero timer fires after A and B, which were queued ahead
// of it. C, posted during A, runs after the timer and its microtask.
TEST_F(EventLoopTest, MicrotasksRunAfterEachTaskAndTimersAfterTheTasksOfTheirTurn) {
  std::vector<std::string> log;
  Timer zero = Timer::oneShot(0ms, [&] {
    log.push_back("timer");
    loop.postMicrotask([&] { log.push_back("timer-micro"); });
  });
  loop.post([&] {
    log.push_back("A");
    loop.postMicrotask([&] {
      log.push_back("A-micro");
      loop.postMicrotask([&] { log.push_back("A-micro-micro"); });
    });
    loop.post([&] { log.push_back("C"); });
  });
  loop.post([&] { log.push_back("B"); });
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("A", "A-micro", "A-micro-micro", "B", "timer", "timer-micro", "C"));
}

TEST_F(EventLoopTest, FakeClockFiresTimersInDueOrderWithTiesInCreationOrder) {
  std::vector<std::pair<std::string, long long>> fired;
  // name is captured by value because the argument ends before the timer fires.
  auto at = [&](std::string name) { return [&, name] { fired.emplace_back(name, elapsedMs()); }; };
  Timer t30 = Timer::oneShot(30ms, at("30"));
  Timer t10a = Timer::oneShot(10ms, at("10a"));
  Timer t20 = Timer::oneShot(20ms, [&] {
    fired.emplace_back("20", elapsedMs());
    // Work a timer causes runs at that timer's time, before later timers.
    loop.post([&] { fired.emplace_back("task-after-20", elapsedMs()); });
  });
  Timer t10b = Timer::oneShot(10ms, at("10b"));
  Timer late = Timer::oneShot(31ms, at("late"));

  // The two 10 ms timers tie and fire in creation order. The 31 ms timer is still pending at 30
  // ms.
  loop.advance(30ms);
  EXPECT_THAT(fired, ElementsAre(std::pair<std::string, long long>{"10a", 10},
                                 std::pair<std::string, long long>{"10b", 10},
                                 std::pair<std::string, long long>{"20", 20},
                                 std::pair<std::string, long long>{"task-after-20", 20},
                                 std::pair<std::string, long long>{"30", 30}));
  EXPECT_EQ(elapsedMs(), 30);
  EXPECT_TRUE(late.isActive());
  EXPECT_FALSE(t10a.isActive());
  // tick counts firings, so a one-shot that has fired reads 1.
  EXPECT_EQ(t10a.tick(), 1);
}

TEST_F(EventLoopTest, RunUntilIdleNeverMovesTime) {
  bool fired = false;
  Timer t = Timer::oneShot(1ms, [&] { fired = true; });
  loop.runUntilIdle();
  EXPECT_FALSE(fired);
  loop.advance(1ms);
  EXPECT_TRUE(fired);
}

TEST_F(EventLoopTest, PeriodicTimerTicksAtEachPeriodAndStopsWhenCancelledFromItsCallback) {
  std::vector<long long> times;
  Timer periodic;
  // Assigned after default construction so the callback can refer to the timer itself. tick
  // reaches 3 at the third firing, at 300 ms, which cancels it.
  periodic = Timer::periodic(100ms, [&] {
    times.push_back(elapsedMs());
    if (periodic.tick() == 3) periodic.cancel();
  });
  loop.advance(250ms);
  EXPECT_THAT(times, ElementsAre(100, 200));
  EXPECT_EQ(periodic.tick(), 2);
  loop.advance(1s);
  EXPECT_THAT(times, ElementsAre(100, 200, 300));
  EXPECT_FALSE(periodic.isActive());
}

TEST_F(EventLoopTest, ThrowingCallbacksReachTheHandlerOnceEachAndTheLoopGoesOn) {
  int periodicRuns = 0;
  Timer once = Timer::oneShot(5ms, [] { throw Error(ErrorKind::io, "disk gone"); });
  Timer periodic = Timer::periodic(10ms, [&] {
    ++periodicRuns;
    throw std::runtime_error("tick failed");
  });
  loop.post([] { throw Error(ErrorKind::state, "task failed"); });
  bool laterTaskRan = false;
  loop.post([&] { laterTaskRan = true; });

  // Reports come in time order: the task at 0, the one-shot at 5, then the periodic at 10 and 20.
  // laterTaskRan shows the loop kept going after a task threw.
  loop.advance(20ms);
  EXPECT_TRUE(laterTaskRan);
  EXPECT_EQ(periodicRuns, 2);
  EXPECT_THAT(uncaught,
              ElementsAre("state: task failed", "io: disk gone", "tick failed", "tick failed"));
}

TEST_F(EventLoopTest, DroppingOrCancellingATimerStopsItAndReleasesItsCallback) {
  auto captured = std::make_shared<int>(0);
  int fired = 0;
  {
    Timer dropped = Timer::oneShot(10ms, [&fired, captured] { ++fired; });
    // Two owners: the test and the timer's stored callback.
    EXPECT_EQ(captured.use_count(), 2);
  }
  EXPECT_EQ(captured.use_count(), 1);
  Timer cancelled = Timer::periodic(10ms, [&fired] { ++fired; });
  cancelled.cancel();
  // Cancelling an already cancelled timer is allowed.
  cancelled.cancel();
  loop.advance(100ms);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(cancelled.isActive());
}

TEST_F(EventLoopTest, ManyCancelledLongTimersDoNotDelayOrDisturbTheLiveOnes) {
  std::vector<int> order;
  for (int i = 0; i < 500; ++i) {
    // Each timer is dropped at the end of its iteration. After the live ones fire, nextDeadline is
    // empty, so none of the 500 is still scheduled.
    Timer t = Timer::oneShot(std::chrono::hours(1), [] {});
  }
  Timer a = Timer::oneShot(2ms, [&] { order.push_back(2); });
  Timer b = Timer::oneShot(1ms, [&] { order.push_back(1); });
  loop.advance(3ms);
  EXPECT_THAT(order, ElementsAre(1, 2));
  EXPECT_EQ(loop.nextDeadline(), std::nullopt);
}

TEST_F(EventLoopTest, AdvanceNeedsAFakeClock) {
  // A default-constructed loop uses the real clock, on which advance throws a state error.
  EventLoop real;
  try {
    real.advance(1ms);
    FAIL() << "advance on a real clock must throw";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::state);
  }
}

TEST_F(EventLoopTest, EmbedderIsWokenForNewWorkAndForTheNextDeadline) {
  std::vector<TimePoint> wakes;
  loop.setWakeUpHandler([&](TimePoint t) { wakes.push_back(t); });
  EXPECT_TRUE(wakes.empty()) << "nothing to do yet";

  bool ran = false;
  loop.post([&] { ran = true; });
  loop.post([] {});  // already asked: no second wake
  ASSERT_EQ(wakes.size(), 1u);
  // A wake time not after now asks for work to run at once.
  EXPECT_LE(wakes[0], loop.now());

  Timer t = Timer::oneShot(50ms, [] {});
  EXPECT_EQ(wakes.size(), 1u) << "an earlier wake-up is already pending";
  // After the task runs, the next wake is set for the 50 ms timer. The clock has not moved, so it
  // is now + 50 ms.
  loop.runDue();
  EXPECT_TRUE(ran);
  ASSERT_EQ(wakes.size(), 2u);
  EXPECT_EQ(wakes[1], loop.now() + 50ms);

  // An earlier timer moves the deadline forward.
  Timer sooner = Timer::oneShot(20ms, [] {});
  ASSERT_EQ(wakes.size(), 3u);
  EXPECT_EQ(wakes[2], loop.now() + 20ms);

  loop.fakeClock()->advanceBy(20ms);
  loop.runDue();
  EXPECT_FALSE(sooner.isActive());
  ASSERT_EQ(wakes.size(), 4u);
  // The first timer was due 50 ms after the start and 20 ms have passed, so the next wake is 50 -
  // 20 = 30 ms away.
  EXPECT_EQ(wakes[3], loop.now() + 30ms);
}

TEST_F(EventLoopTest, PostFromAnyThreadWakesTheEmbedderFromTheWorker) {
  std::atomic<int> wakes{0};
  loop.setWakeUpHandler([&](TimePoint) { ++wakes; });
  std::thread::id ranOn;
  // The wake handler is called on the worker thread, which is why the counter is atomic. The task
  // itself runs later on this thread.
  std::thread worker([&] { loop.postFromAnyThread([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(wakes.load(), 1);
  loop.runDue();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(EventLoopRemoteTest, PostsReachTheLoopUntilItIsDestroyedThenAreDropped) {
  auto loop = std::make_unique<EventLoop>(std::make_unique<FakeClock>());
  const std::shared_ptr<const RemoteLoop> remote = loop->remote();
  EXPECT_EQ(loop->remote(), remote);  // one handle for the loop's life
  int ran = 0;
  std::thread worker([&] { EXPECT_TRUE(remote->post([&] { ++ran; })); });
  worker.join();
  loop->runUntilIdle();
  EXPECT_EQ(ran, 1);
  // Queued but not run when the loop goes: dropped with it.
  EXPECT_TRUE(remote->post([&] { ++ran; }));
  loop.reset();
  EXPECT_FALSE(remote->alive());
  // Once the loop is gone, post returns false and ran stays at 1.
  std::thread late([&] { EXPECT_FALSE(remote->post([&] { ++ran; })); });
  late.join();
  EXPECT_EQ(ran, 1);
  // A later loop has a handle of its own, even if it is given the same address.
  EventLoop next{std::make_unique<FakeClock>()};
  EXPECT_NE(next.remote(), remote);
  EXPECT_TRUE(next.remote()->alive());
}

TEST(EventLoopRealClockTest, PostFromAnyThreadWakesARunningLoop) {
  EventLoop loop;
  LoopScope scope(loop);
  bool timedOut = false;
  // Bound on the wait: the loop must be woken long before this.
  Timer guard = Timer::oneShot(10s, [&] {
    timedOut = true;
    loop.quit();
  });
  std::atomic<bool> running{false};
  std::thread::id ranOn;
  loop.post([&] { running = true; });
  std::thread worker([&] {
    // The spin makes sure the post happens after run() has started.
    while (!running)
      std::this_thread::yield();
    // Give the loop time to block on its wait; correctness does not depend on it.
    std::this_thread::sleep_for(20ms);
    loop.postFromAnyThread([&] {
      ranOn = std::this_thread::get_id();
      loop.quit();
    });
  });
  loop.run();
  worker.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(EventLoopCurrentTest, ScopesNestAndRestore) {
  EXPECT_EQ(EventLoop::current(), nullptr);
  // currentOrThrow throws an Error when no loop is current.
  EXPECT_THROW(EventLoop::currentOrThrow(), Error);
  EventLoop a(std::make_unique<FakeClock>());
  EventLoop b(std::make_unique<FakeClock>());
  {
    LoopScope sa(a);
    {
      LoopScope sb(b);
      EXPECT_EQ(EventLoop::current(), &b);
    }
    EXPECT_EQ(EventLoop::current(), &a);
  }
  EXPECT_EQ(EventLoop::current(), nullptr);
}

TEST(EventLoopUncaughtTest, DefaultHandlerWritesTheErrorToTheDebugLog) {
  EventLoop loop(std::make_unique<FakeClock>());
  loop.post([] { throw Error(ErrorKind::notFound, "no such user"); });
  // Capture starts after the post but before the run, so it sees the handler's output.
  DebugLogCapture log(/*echo=*/false);
  loop.runUntilIdle();
  EXPECT_THAT(log.lines(), ElementsAre("Uncaught error: notFound: no such user"));
}

}  // namespace
}  // namespace toolkit::testing
