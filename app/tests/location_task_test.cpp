// The periodic location refresh: when it runs, and what one run does for each state of the
// signed-in user, seen through its log lines and the calls it makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "helpers/location_task.h"
#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace std::chrono_literals;

// The user's situation as the task sees it.
struct Situation {
  // The defaults describe a signed-in user who is held and has an empty settings map, which leads
  // to a location update.
  bool authenticated = true;
  bool userHeld = true;
  std::optional<backend::Map> settings = backend::Map{};
};

// Keeps the two outcome callbacks so a test can fire them after the run has returned.
struct Recorder {
  int updatesStarted = 0;
  std::function<void()> onFailure, onSuccess;
  std::vector<std::string> reasons;
  std::vector<std::string> errorTexts;
};

LocationTaskServices servicesFor(const Situation& situation, Recorder& rec) {
  // Every lambda captures situation and rec by reference, so both must outlive the services, and
  // changes to situation between timer runs are seen by later runs.
  return LocationTaskServices{
      .isAuthenticated = [&situation] { return situation.authenticated; },
      .heldUserSettings =
          [&situation] {
            if (!situation.userHeld) {
              // Reading settings with no user held throws; its kind and message reappear as
              // "uninitialised: no user held" in the log line and the recorded text.
              throw toolkit::Error(toolkit::ErrorKind::uninitialised, "no user held");
            }
            return situation.settings;
          },
      .startLocationUpdate =
          [&rec](std::function<void()> onFailure, std::function<void()> onSuccess) {
            ++rec.updatesStarted;
            rec.onFailure = std::move(onFailure);
            rec.onSuccess = std::move(onSuccess);
          },
      .recordError =
          [&rec](std::exception_ptr error, std::string, std::string reason) {
            rec.reasons.push_back(std::move(reason));
            rec.errorTexts.push_back(toolkit::describeException(error));
          },
  };
}

struct RunCase {
  const char* name;
  Situation situation;
  std::vector<std::string> lines;
  int updatesStarted;
  bool reported;
};

// Compared exactly with the task's log lines, the escaped dash included.
const std::string kSkipped = "Update location timer skipped \u2014 user not authenticated.";
const std::string kFired = "Update location timer fired!";
const std::string kHidden = "User has hidden location, skipping update.";

TEST(LocationTask, OneRunDecidesByUserState) {
  // Authentication is checked first, so an unauthenticated run neither reads the user nor reports
  // anything even when none is held; only a boolean true under user_hide_location suppresses the
  // update; a missing user is logged and reported under the reason update_location_timer without
  // starting an update.
  const RunCase cases[] = {
      {"not signed in", {.authenticated = false}, {kSkipped}, 0, false},
      {"not signed in and no user",
       {.authenticated = false, .userHeld = false},
       {kSkipped},
       0,
       false},
      {"location hidden",
       {.settings = backend::Map{{"user_hide_location", true}}},
       {kFired, kHidden},
       0,
       false},
      {"location shown",
       {.settings = backend::Map{{"user_hide_location", false}}},
       {kFired},
       1,
       false},
      {"no hide setting", {.settings = backend::Map{}}, {kFired}, 1, false},
      {"no settings map", {.settings = std::nullopt}, {kFired}, 1, false},
      // Only a real true hides; a text "true" is not the switch being on.
      {"hide as text",
       {.settings = backend::Map{{"user_hide_location", "true"}}},
       {kFired},
       1,
       false},
      {"no user held",
       {.userHeld = false},
       {kFired, "Update location Timer failed! uninitialised: no user held"},
       0,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    // Created per case so only this run's lines are compared.
    toolkit::DebugLogCapture log(false);
    runLocationTask(servicesFor(c.situation, rec));
    EXPECT_THAT(log.lines(), ElementsAreArray(c.lines));
    EXPECT_EQ(rec.updatesStarted, c.updatesStarted);
    if (c.reported) {
      EXPECT_THAT(rec.reasons, ElementsAre("update_location_timer"));
      EXPECT_THAT(rec.errorTexts, ElementsAre("uninitialised: no user held"));
    } else {
      EXPECT_TRUE(rec.reasons.empty());
    }
  }
}

TEST(LocationTask, UpdateOutcomesAreLoggedWhenTheyArrive) {
  Situation situation;
  Recorder rec;
  runLocationTask(servicesFor(situation, rec));
  ASSERT_EQ(rec.updatesStarted, 1);
  // Capture starts after the run, so only the two outcome lines are seen, in the order the
  // callbacks are fired.
  toolkit::DebugLogCapture log(false);
  rec.onSuccess();
  rec.onFailure();
  EXPECT_THAT(log.lines(), ElementsAre("Update location success!", "Update location failed!"));
}

TEST(LocationTask, RunsEveryHalfHourStartingHalfAnHourAfterStart) {
  toolkit::EventLoop loop(std::make_unique<toolkit::FakeClock>());
  toolkit::LoopScope scope(loop);
  Situation situation;
  Recorder rec;
  toolkit::Timer timer = startLocationTask(servicesFor(situation, rec));

  // With the fake clock nothing runs before 1800 s: at 1799 s no update has started, at 1800 s the
  // first one has.
  loop.advance(1799s);
  EXPECT_EQ(rec.updatesStarted, 0);
  loop.advance(1s);
  EXPECT_EQ(rec.updatesStarted, 1);
  // A failed run does not stop the next ones.
  situation.userHeld = false;
  // The second run at 3600 s finds no user and is reported; the third at 5400 s starts the second
  // update.
  loop.advance(1800s);
  EXPECT_EQ(rec.reasons.size(), 1u);
  situation.userHeld = true;
  loop.advance(1800s);
  EXPECT_EQ(rec.updatesStarted, 2);
}

}  // namespace
}  // namespace app
