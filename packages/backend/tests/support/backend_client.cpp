/*
 * Wires one backend folder into an in-process messenger pair: the plugins answer on the plugin
 * side over one shared store, and the documents, storage and auth clients call them from the app
 * side.
 */
#include "backend/testing/backend_client.h"

#include <functional>
#include <utility>

namespace backend::testing {

// Members start in declaration order: `host_` reads `pair_`, and every plugin needs `host_` or
// `stores_`. Store threads reach the main thread only by posting through the captured loop
// pointer.
BackendClient::BackendClient(toolkit::EventLoop& loop, engine::HeadlessMessengerPair& pair,
                             const std::filesystem::path& backendDir)
    : pair_(pair),
      host_{.messenger = pair_.pluginSide(),
            .postToMainThread =
                [loop = &loop](std::function<void()> task) {
                  loop->postFromAnyThread(std::move(task));
                },
            .backendDir = backendDir},
      stores_(std::make_shared<plugins::BackendStores>(backendDir)),
      documentsPlugin_(host_, stores_),
      authPlugin_(host_),
      corePlugin_(host_, stores_),
      storagePlugin_(host_, stores_),
      db(pair_.appSide()),
      storage(pair_.appSide()),
      auth(pair_.appSide()) {}

}  // namespace backend::testing
