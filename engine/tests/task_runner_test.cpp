/*
 * Tests of TaskRunner ordering, delays, reentrancy, exception handling and cross-thread posting.
 * runDueTasks runs the tasks that are due and returns an optional wait until the next one, empty
 * once nothing is queued; the loops here sleep for that wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/task_runner.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

TEST(TaskRunnerTest, RunsTasksInPostingOrderAndDelayedOnesWhenDue) {
  std::vector<int> order;
  {
    // An hour away: not due however long a loaded machine keeps this thread waiting.
    TaskRunner runner;
    runner.postDelayed(1h, [&] { order.push_back(3); });
    runner.post([&] { order.push_back(1); });
    runner.post([&] { order.push_back(2); });
    // The hour-delayed task is not due, so only the two posted tasks run, and the wait returned
    // covers it.
    auto next = runner.runDueTasks();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_TRUE(next);
    EXPECT_GT(*next, 0ms);
    EXPECT_LE(*next, 1h);
  }
  // Waiting for as long as each turn says runs a delayed task once it is due, and then nothing
  // is left.
  TaskRunner runner;
  runner.postDelayed(30ms, [&] { order.push_back(3); });
  // The loop ends when runDueTasks returns empty, which means the queue is drained; order still
  // holds 1 and 2 from the first runner.
  for (auto next = runner.runDueTasks(); next; next = runner.runDueTasks()) {
    EXPECT_LE(*next, 30ms);
    std::this_thread::sleep_for(*next);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(TaskRunnerTest, TaskPostedWhileRunningWaitsForTheNextTurn) {
  TaskRunner runner;
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    // Reposting from inside a task must not run again in the same turn, or this would loop
    // forever.
    runner.post(again);
  };
  runner.post(again);
  auto next = runner.runDueTasks();
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(next);
  // A zero wait means a task is ready to run now.
  EXPECT_EQ(*next, TaskRunner::Clock::duration::zero());
}

TEST(TaskRunnerTest, ThrowingTaskDoesNotStopTheOthers) {
  TaskRunner runner;
  bool ran = false;
  runner.post([] { throw std::runtime_error("boom"); });
  runner.post([&] { ran = true; });
  runner.runDueTasks();
  EXPECT_TRUE(ran);
}

TEST(TaskRunnerTest, PostsFromOtherThreadsWakeTheLoopAndAllRun) {
  TaskRunner runner;
  std::atomic<int> wakes{0};
  runner.setWakeHandler([&] { ++wakes; });
  int ran = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i)
        runner.post([&] { ++ran; });
    });
  }
  for (auto& t : threads)
    t.join();
  runner.runDueTasks();
  EXPECT_EQ(ran, 400);
  // Each of the 4 × 100 posts calls the wake handler once.
  EXPECT_EQ(wakes.load(), 400);
}

}  // namespace
}  // namespace engine
