#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {
class TaskRunner;
}

// Hands tasks from any thread to the engine's main-thread queue. The queue wakes the message
// loop with a window message, and under Wine only threads Wine created may send one; the
// plugins' workers are plain std::threads. So posting here only touches a mutex and a condition
// variable, and a thread of the Win32 layer moves the tasks on.
class MainThreadRelay {
 public:
  // `tasks` must outlive this object.
  explicit MainThreadRelay(engine::TaskRunner& tasks);
  // Stops the relay thread; tasks not yet handed on are dropped (the engine is going away).
  ~MainThreadRelay();
  MainThreadRelay(const MainThreadRelay&) = delete;
  MainThreadRelay& operator=(const MainThreadRelay&) = delete;

  // Thread-safe, from any thread.
  void Post(std::function<void()> task);

 private:
  static DWORD WINAPI Run(void* self);
  void Relay();

  engine::TaskRunner& tasks_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  HANDLE thread_ = nullptr;
};
