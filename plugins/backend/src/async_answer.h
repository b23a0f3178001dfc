#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "codec.h"
#include "engine/messaging/method_channel.h"
#include "plugins/plugin_host.h"
#include "serial_worker.h"

namespace plugins {

// Runs `work` on `worker` and answers `result` with its value, or with the error it threw, on
// the main thread. `alive` tells whether the plugin still exists when the answer is due.
inline void answerFromWorker(SerialWorker& worker, const PluginHost& host,
                             std::weak_ptr<void> alive, engine::MethodResult result,
                             std::function<engine::EncodableValue()> work,
                             bool missingFile = false) {
  worker.post([post = host.postToMainThread, alive = std::move(alive), result = std::move(result),
               work = std::move(work), missingFile]() mutable {
    engine::EncodableValue value;
    std::optional<engine::MethodError> error;
    try {
      value = work();
    } catch (...) {
      error = codec::describeCurrentException(missingFile);
    }
    post([alive = std::move(alive), result = std::move(result), value = std::move(value),
          error = std::move(error)]() mutable {
      if (alive.expired()) return;
      if (error) {
        result.error(error->code, error->message);
      } else {
        result.success(value);
      }
    });
  });
}

// Answers `result` with the error being handled; call inside a catch block.
inline void answerCurrentException(engine::MethodResult& result, bool missingFile = false) {
  const engine::MethodError error = codec::describeCurrentException(missingFile);
  result.error(error.code, error.message);
}

}  // namespace plugins
