#pragma once

// A complete backend for the app's tests: the main loop on a fake clock, a temporary backend
// folder, the real bridge plugins on one end of an in-process messenger pair and the real
// clients on the other, with UserModel bound to those clients. Time in the store's threads is
// real; only the loop's timers wait for advance().

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/auth.h"
#include "backend/documents.h"
#include "backend/storage.h"
#include "backend/value.h"
#include "engine/headless/messenger_pair.h"
#include "models/user.h"
#include "plugins/backend/backend_stores.h"
#include "plugins/backend/core_plugin.h"
#include "plugins/backend/documents_plugin.h"
#include "plugins/backend/storage_plugin.h"
#include "plugins/plugin_host.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"
#include "toolkit/testing/await_future.h"

namespace app::testing {

// A fresh folder under the system temp folder, removed with its contents afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestBackend {
 public:
  // Makes its loop current on this thread and binds UserModel to its clients.
  TestBackend();
  ~TestBackend();
  TestBackend(const TestBackend&) = delete;
  TestBackend& operator=(const TestBackend&) = delete;

  toolkit::EventLoop& loop() { return loop_; }
  toolkit::FakeClock& clock() { return *loop_.fakeClock(); }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // The app end of the messenger the clients use (for clients a test makes itself).
  engine::BinaryMessenger& appMessenger() { return pair_.appSide(); }

  // --- Driving the loop --------------------------------------------------------------------
  // Runs the loop until `done` or `limit` of real time passed; false on time-out.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Runs until no message is in flight on the channels and the loop is idle, so that writes
  // started without waiting have landed (their failures have reached the uncaught handler).
  void settle();
  // Moves the fake clock forward, firing the timers it passes, then settles.
  void advance(toolkit::Duration span);

  // The future's value, or its error rethrown; throws when it never completes.
  template <class T>
  T await(toolkit::Future<T> future) {
    return toolkit::testing::awaitFuture(
        std::move(future), [this](const std::function<bool()>& done) { return pumpUntil(done); });
  }

  // The error the future fails with; throws std::runtime_error when it succeeds.
  template <class T>
  std::exception_ptr awaitError(toolkit::Future<T> future) {
    try {
      await(std::move(future));
    } catch (...) {
      return std::current_exception();
    }
    throw std::runtime_error("the future succeeded");
  }

  // --- Failures nobody waited for ------------------------------------------------------------
  const std::vector<std::exception_ptr>& uncaughtErrors() const { return uncaught_; }
  std::vector<std::string> uncaughtErrorTexts() const;
  void clearUncaughtErrors() { uncaught_.clear(); }

  // --- Documents -----------------------------------------------------------------------------
  // Sets the document at `path` ("Users/u1") and waits for it.
  void write(const std::string& path, backend::Map data);
  // The document's data, or nothing when it does not exist.
  std::optional<backend::Map> read(const std::string& path);
  // The snapshot of the document at `path`.
  backend::DocumentSnapshot snapshot(const std::string& path);
  // The ids of the query's result, in its order.
  std::vector<std::string> ids(const backend::Query& query);
  // Document ids of the whole collection or sub-collection at `path`.
  std::vector<std::string> idsIn(const std::string& collectionPath);
  // The integer field at a dotted path of a document, or nothing when absent.
  std::optional<std::int64_t> integerField(const std::string& path, const std::string& field);

  // --- Users ---------------------------------------------------------------------------------
  // A complete "Users" document as sign-up stores it (settings included), at (0, 0), with
  // `overrides` replacing or adding top-level fields. Timestamps are concrete times.
  static backend::Map userDocument(const std::string& id, const backend::Map& overrides = {});
  // Writes userDocument(id, overrides) as "Users"/id and makes it UserModel's held user.
  User signIn(const std::string& id, const backend::Map& overrides = {});
  // Writes userDocument(id, overrides) as "Users"/id.
  void addUser(const std::string& id, const backend::Map& overrides = {});

 private:
  toolkit::EventLoop loop_;
  toolkit::LoopScope scope_;
  TempDir dir_;
  std::vector<std::exception_ptr> uncaught_;
  engine::HeadlessMessengerPair pair_;
  plugins::PluginHost host_;
  std::shared_ptr<plugins::BackendStores> stores_;
  plugins::DocumentsPlugin documentsPlugin_;
  plugins::AuthPlugin authPlugin_;
  plugins::CorePlugin corePlugin_;
  plugins::StoragePlugin storagePlugin_;

 public:
  backend::Documents db;
  backend::Storage storage;
  backend::Auth auth;
};

// A GoogleTest fixture holding one TestBackend.
class BackendTest : public ::testing::Test {
 protected:
  TestBackend backend;
};

}  // namespace app::testing
