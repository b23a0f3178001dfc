/*
 * Runs posted tasks one at a time, in posting order, on one thread it owns. post() appends to
 * tasks_ under mutex_ and wakes run(); the destructor sets stopping_ under the same mutex, wakes
 * the thread and joins it.
 */
#include "serial_worker.h"

#include <exception>

#include "toolkit/foundation/debug_log.h"

namespace plugins {

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SerialWorker::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // Quits only on an empty queue, so tasks still queued when stopping begins run before the
      // join returns.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      // A task escaping its own handling is a bug; keep the worker alive for the others.
      toolkit::debugLog(std::string("backend worker: task failed: ") + e.what());
    } catch (...) {
      toolkit::debugLog("backend worker: task failed");
    }
  }
}

}  // namespace plugins
