#pragma once

// A complete backend for the app's tests: the main loop on a fake clock, a temporary backend
// folder, the real bridge plugins on one end of an in-process messenger pair and the real
// clients on the other, with UserModel bound to those clients. Time in the store's threads is
// real; only the loop's timers wait for advance(). Waiting for the store blocks until one of
// its threads posts to the loop, never for a fixed time. Screen tests run the same backend on a
// WidgetTester's loop (screen_fixture.h).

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
#include "backend/testing/backend_client.h"
#include "backend/testing/loop_pump.h"
#include "backend/value.h"
#include "models/user.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/async/future.h"
#include "toolkit/painting/color.h"
#include "toolkit/testing/await_future.h"
#include "toolkit/testing/headless/headless_engine.h"
#include "toolkit/testing/headless/messenger_pair.h"
#include "toolkit/testing/temp_dir.h"

namespace app::testing {

using ::toolkit::testing::TempDir;

// Where seeded users' photo links point: a closed port on this machine, so a screen that draws
// them shows its error image without reaching any other host.
inline constexpr const char* kUnreachablePhotoBase = "http://127.0.0.1:9/photos/";

class TestBackend {
 public:
  // Makes its own loop current on this thread and binds UserModel to its clients.
  TestBackend();
  // Runs on `engine`'s loop and messengers instead (screen tests): `turn` runs one round of the
  // work that is ready there and draws (a tester's pump), and returns true when the loop will
  // have more work without another thread posting (a timer the next round reaches). Uncaught
  // errors stay with whoever handles them on that loop (the tester): uncaughtErrors() stays
  // empty.
  TestBackend(engine::HeadlessEngine& engine, std::function<bool()> turn);
  ~TestBackend();
  TestBackend(const TestBackend&) = delete;
  TestBackend& operator=(const TestBackend&) = delete;

  toolkit::EventLoop& loop() { return *loop_; }
  toolkit::FakeClock& clock() { return *loop_->fakeClock(); }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // Messages on the channels not yet answered, both directions.
  int pendingMessages() const { return pair_->pendingCount(); }
  // The app end of the messenger the clients use (for clients a test makes itself).
  engine::BinaryMessenger& appMessenger() { return client_.appMessenger(); }

  // --- Driving the loop --------------------------------------------------------------------
  // Runs the loop's ready work until `done`, blocking between rounds until another thread (the
  // store's answers and listener events) posts; false when `limit` of real time passed first.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Runs until no message is in flight on the channels and the loop is idle, so that writes
  // started without waiting have landed (their failures have reached the uncaught handler).
  // A listener event that follows a write may still be on its way: wait for what it changes
  // with pumpUntil.
  void settle();
  // Moves the fake clock forward, firing the timers it passes, then settles.
  void advance(toolkit::Duration span);

  // The future's value, or its error rethrown; throws when it never completes.
  template <class T>
  T await(toolkit::Future<T> future) {
    return pump_.await(std::move(future));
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

  // --- Files ---------------------------------------------------------------------------------
  // Stores a `width` x `height` PNG of one colour at `storePath` ("uploads/users/profiles/u1/p")
  // and answers its download link, as an upload by the app leaves it.
  std::string storePhoto(const std::string& storePath, toolkit::Color colour, int width = 64,
                         int height = 64);

  // --- Users ---------------------------------------------------------------------------------
  // A complete "Users" document as sign-up stores it (settings included), at (0, 0), with
  // `overrides` replacing or adding top-level fields. Timestamps are concrete times.
  static backend::Map userDocument(const std::string& id, const backend::Map& overrides = {});
  // Writes userDocument(id, overrides) as "Users"/id and makes it UserModel's held user.
  User signIn(const std::string& id, const backend::Map& overrides = {});
  // Writes userDocument(id, overrides) as "Users"/id.
  void addUser(const std::string& id, const backend::Map& overrides = {});

 private:
  TestBackend(std::unique_ptr<toolkit::EventLoop> ownLoop, toolkit::EventLoop* loop,
              engine::HeadlessMessengerPair* pair, std::function<bool()> turn);

  std::unique_ptr<toolkit::EventLoop> ownLoop_;
  toolkit::EventLoop* loop_;
  std::optional<toolkit::LoopScope> scope_;
  TempDir dir_;
  std::vector<std::exception_ptr> uncaught_;
  int photos_ = 0;
  std::unique_ptr<engine::HeadlessMessengerPair> ownPair_;
  engine::HeadlessMessengerPair* pair_;
  backend::testing::LoopPump pump_;
  backend::testing::BackendClient client_;

 public:
  backend::Documents& db = client_.db;
  backend::Storage& storage = client_.storage;
  backend::Auth& auth = client_.auth;
};

// A GoogleTest fixture holding one TestBackend.
class BackendTest : public ::testing::Test {
 protected:
  TestBackend backend;
};

}  // namespace app::testing
