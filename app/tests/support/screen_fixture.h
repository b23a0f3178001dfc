#pragma once

// Screen tests on one loop: a WidgetTester whose loop also carries the real backend plugins,
// the real clients and a temporary store (TestBackend on the tester's engine), with UserModel
// bound to those clients, AppModel holding a settings record, the app's string tables and
// images, preferences in a file of the test's own, and the shared image loader resolving the
// store's download links as the app's start-up sets it (backend().storePhoto seeds a photo).
// The screen is shown inside the app's real root (MyApp: themes, languages, the navigator and
// messenger keys, the content column).
//
//   class ProfileScreenTest : public app::testing::ScreenTest {};
//
//   TEST_F(ProfileScreenTest, ShowsTheHeldUser) {
//     backend().signIn("u1", {{fields::kUserFullname, "Ann"}});
//     showScreen(make<ProfileScreen>({.userId = "u1"}));
//     ASSERT_TRUE(pumpUntilFound(find::text("Ann")));      // the store's answer has arrived
//     tester().tap(find::text("Edit"));
//     ASSERT_TRUE(pumpUntil([&] { return backend().read("Users/u1")->... ; }));
//   }
//
// Waiting: pumpUntil(done) runs the loop and draws frames, moving fake time by `frameStep` per
// round while timers are due (zero-delay navigation, the 200 ms progress delay); when nothing
// is due it blocks until a store thread posts (an answer or a listener event), never for a
// fixed time, and gives up after a real-time limit. Wait for what a change shows, not for time.
// settle() waits until no channel message is in flight. The tester collects uncaught errors:
// take them with tester().takeErrors(). Main thread only; one fixture at a time.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "backend/value.h"
#include "tests/support/backend_fixture.h"
#include "toolkit/async/future.h"
#include "toolkit/testing/await_future.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/widget_tester.h"

namespace app::testing {

struct ScreenHarnessOptions {
  toolkit::WidgetTesterOptions tester{.surfaceSize = {400, 800}};
  toolkit::Duration frameStep = std::chrono::milliseconds(16);  // fake time per round
  // The record AppModel holds and "AppInfo"/"settings" stores; unset: defaultAppSettings().
  std::optional<backend::Map> appSettings;
};

class ScreenHarness {
 public:
  explicit ScreenHarness(ScreenHarnessOptions options = {});
  ~ScreenHarness();
  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  toolkit::WidgetTester& tester() { return tester_; }
  TestBackend& backend() { return *backend_; }

  // A complete settings record with every field the app reads.
  static backend::Map defaultAppSettings();

  // Shows `screen` as the first route of the app's real root and waits until it is built under
  // the loaded string table. Fails the test (non-fatal) when it is not built in time.
  void showScreen(toolkit::WidgetPtr screen);

  // Pumps (see the header comment) until `done`; false when `limit` of real time passed.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Pumps until `finder` finds at least one widget.
  bool pumpUntilFound(const toolkit::Finder& finder,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Pumps until no channel message is in flight and no work is ready.
  void settle() { backend_->settle(); }

  // The future's value, or its error rethrown; throws when it never completes.
  template <class T>
  T await(toolkit::Future<T> future) {
    return toolkit::testing::awaitFuture(
        std::move(future), [this](const std::function<bool()>& done) { return pumpUntil(done); });
  }

 private:
  bool pumpRound();

  ScreenHarnessOptions options_;
  toolkit::WidgetTester tester_;
  std::unique_ptr<TestBackend> backend_;
};

// A GoogleTest fixture holding one ScreenHarness, with its calls at hand.
class ScreenTest : public ::testing::Test {
 protected:
  toolkit::WidgetTester& tester() { return screen.tester(); }
  TestBackend& backend() { return screen.backend(); }
  void showScreen(toolkit::WidgetPtr widget) { screen.showScreen(std::move(widget)); }
  bool pumpUntil(const std::function<bool()>& done) { return screen.pumpUntil(done); }
  bool pumpUntilFound(const toolkit::Finder& finder) { return screen.pumpUntilFound(finder); }
  void settle() { screen.settle(); }

  ScreenHarness screen;
};

}  // namespace app::testing
