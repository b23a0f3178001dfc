#pragma once

#include <string>

#include "engine/messaging/binary_messenger.h"
#include "engine/task_runner.h"

namespace engine {

// What a native plugin gets at registration: the native side of the messenger and the main
// thread's task runner. Owned by the engine; valid until the engine shuts down.
class PluginRegistrar {
 public:
  PluginRegistrar(std::string name, BinaryMessenger& messenger, TaskRunner& tasks)
      : name_(std::move(name)), messenger_(&messenger), tasks_(&tasks) {}

  const std::string& name() const { return name_; }
  BinaryMessenger& messenger() const { return *messenger_; }
  // For work done on worker threads: post the result back here.
  TaskRunner& taskRunner() const { return *tasks_; }

 private:
  std::string name_;
  BinaryMessenger* messenger_;
  TaskRunner* tasks_;
};

}  // namespace engine
