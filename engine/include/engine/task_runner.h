#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

// The main thread's queue of tasks and timers. Posting is thread-safe; running happens on the
// main thread only, driven by the platform's loop: it calls runDueTasks whenever its wake
// handler fires or the delay it was given has passed.
class TaskRunner {
 public:
  TaskRunner();
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  using Clock = std::chrono::steady_clock;
  using Task = std::function<void()>;

  // Called after every post, on the posting thread, with no lock held: the platform wakes its
  // loop (e.g. posts a window message). May be empty.
  void setWakeHandler(std::function<void()> wake);

  void post(Task task);
  void postDelayed(std::chrono::milliseconds delay, Task task);

  // Runs every task due now, in order of due time and then of posting (tasks posted while this
  // runs wait for the next call, so a task that reposts itself cannot starve the loop). Returns
  // the time until the next task is due, or nothing when none is queued. A task that throws is
  // reported on standard error and the others still run.
  std::optional<Clock::duration> runDueTasks();

  // Drops every queued task (engine shutdown).
  void clear();

 private:
  // Kept out of the header so that it builds with toolchains whose <mutex> is unavailable
  // (mingw-w64 with Win32 threads), where only the declaration is needed.
  struct State;
  void push(Clock::time_point due, Task task);

  std::unique_ptr<State> state_;
};

}  // namespace engine
