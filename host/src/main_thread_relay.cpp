#include "main_thread_relay.h"

#include <utility>

#include "engine/task_runner.h"

MainThreadRelay::MainThreadRelay(engine::TaskRunner& tasks) : tasks_(tasks) {
  thread_ = ::CreateThread(nullptr, 0, &MainThreadRelay::Run, this, 0, nullptr);
}

MainThreadRelay::~MainThreadRelay() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_ != nullptr) {
    ::WaitForSingleObject(thread_, INFINITE);
    ::CloseHandle(thread_);
  }
}

void MainThreadRelay::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (thread_ == nullptr) {
      // Without a relay thread (it could not be created) the direct path is the only one left;
      // it works for every thread of the Win32 layer.
      tasks_.post(std::move(task));
      return;
    }
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

DWORD WINAPI MainThreadRelay::Run(void* self) {
  static_cast<MainThreadRelay*>(self)->Relay();
  return 0;
}

void MainThreadRelay::Relay() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::deque<std::function<void()>> batch;
    batch.swap(queue_);
    lock.unlock();
    for (auto& task : batch)
      tasks_.post(std::move(task));
    lock.lock();
  }
}
