/*
 * Keeps a mutex-guarded queue of tasks ordered by due time, then by posting order. post and
 * postDelayed push entries and call the wake handler. The host calls runDueTasks to run what is
 * due and to learn how long to wait. Tasks run with the lock released, so they may post more work.
 */
#include "engine/task_runner.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <queue>
#include <vector>

namespace engine {

struct TaskRunner::State {
  struct Entry {
    Clock::time_point due;
    std::uint64_t sequence;
    Task task;
  };
  struct Later {
    // priority_queue keeps its largest element on top, so using "later" as the comparison puts the
    // earliest due task first, and tasks with equal times run in sequence order.
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
  };
  std::mutex mutex;
  std::priority_queue<Entry, std::vector<Entry>, Later> queue;
  std::uint64_t nextSequence = 0;
  std::function<void()> wake;
};

TaskRunner::TaskRunner() : state_(std::make_unique<State>()) {}
TaskRunner::~TaskRunner() = default;

void TaskRunner::setWakeHandler(std::function<void()> wake) {
  std::lock_guard lock(state_->mutex);
  state_->wake = std::move(wake);
}

void TaskRunner::post(Task task) {
  push(Clock::now(), std::move(task));
}

void TaskRunner::postDelayed(std::chrono::milliseconds delay, Task task) {
  push(Clock::now() + delay, std::move(task));
}

void TaskRunner::push(Clock::time_point due, Task task) {
  std::function<void()> wake;
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push({due, state_->nextSequence++, std::move(task)});
    wake = state_->wake;
  }
  // Called outside the lock so that a wake handler which posts or runs tasks does not deadlock on
  // the mutex.
  if (wake) wake();
}

std::optional<TaskRunner::Clock::duration> TaskRunner::runDueTasks() {
  const auto now = Clock::now();
  std::uint64_t limit;
  {
    std::lock_guard lock(state_->mutex);
    // Tasks posted during this pass get a sequence >= limit and wait for the next call, so a task
    // that reposts itself cannot keep this loop running.
    limit = state_->nextSequence;
  }
  for (;;) {
    Task task;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->queue.empty() || state_->queue.top().due > now ||
          state_->queue.top().sequence >= limit)
        break;
      // priority_queue::top is const; the entry is popped right after, so moving is safe.
      task = std::move(const_cast<State::Entry&>(state_->queue.top()).task);
      state_->queue.pop();
    }
    try {
      if (task) task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "engine: task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "engine: task failed\n");
    }
  }
  std::lock_guard lock(state_->mutex);
  if (state_->queue.empty()) return std::nullopt;
  auto wait = state_->queue.top().due - Clock::now();
  return wait < Clock::duration::zero() ? Clock::duration::zero() : wait;
}

void TaskRunner::clear() {
  std::lock_guard lock(state_->mutex);
  state_->queue = {};
}

}  // namespace engine
