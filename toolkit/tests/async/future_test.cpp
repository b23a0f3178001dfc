/*
 * Tests Future and Completer on the fixture's fake loop. The cases cover callbacks running as
 * later microtasks in registration order, then chaining values and flattening returned futures,
 * and errors skipping then and reaching catchError or a typed onError. Also covered are
 * whenComplete, the parameterized rules for when an unhandled failure is reported, double
 * completion, wait, delayed, and timeout on the fake clock. The last cases cover releasing
 * callbacks when a completer is abandoned and needing a current loop to make a future.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "loop_fixture.h"
#include "toolkit/async/future.h"

namespace toolkit::testing {
namespace {

using ::testing::ElementsAre;

using FutureTest = FakeLoopTest;

TEST_F(FutureTest, CallbacksRunLaterAsMicrotasksInRegistrationOrder) {
  Completer<int> c;
  std::vector<std::string> log;
  c.future().then([&](int v) { log.push_back("first " + std::to_string(v)); });
  c.future().then([&](int v) { log.push_back("second " + std::to_string(v)); });
  c.complete(7);
  EXPECT_TRUE(log.empty()) << "complete() must not run callbacks itself";
  EXPECT_TRUE(c.future().isCompleted());
  // Registered after completion: still asynchronous, still after the earlier ones.
  c.future().then([&](int v) { log.push_back("late " + std::to_string(v)); });
  EXPECT_EQ(log.size(), 0u);
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("first 7", "second 7", "late 7"));
}

TEST_F(FutureTest, ThenChainsValuesAndFlattensReturnedFutures) {
  Completer<std::string> later;
  std::string result;
  Future<int>::value(20)
      .then([](int v) { return v + 1; })
      .then([&](int v) {
        // Returning a future from then makes the next step wait for it. The result is "n="
        // followed by 20 + 1, giving "n=21".
        return later.future().then([v](const std::string& s) { return s + std::to_string(v); });
      })
      .then([&](const std::string& s) { result = s; });
  loop.runUntilIdle();
  // Still empty, because later has not completed.
  EXPECT_EQ(result, "");
  later.complete("n=");
  loop.runUntilIdle();
  EXPECT_EQ(result, "n=21");
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(FutureTest, VoidFuturesChainToo) {
  int steps = 0;
  Future<void>::value()
      .then([&] { ++steps; })
      .then([&] { return Future<void>::value(); })
      .then([&] { ++steps; });
  loop.runUntilIdle();
  EXPECT_EQ(steps, 2);
}

TEST_F(FutureTest, ErrorsSkipThenAndReachCatchErrorWhichCanRecover) {
  bool thenRan = false;
  std::string seen;
  // The error skips the then callback. catchError turns it into the value -1 for the rest of the
  // chain.
  Future<int> recovered = Future<int>::error(Error(ErrorKind::notFound, "no user"))
                              .then([&](int v) {
                                thenRan = true;
                                return v;
                              })
                              .catchError([&](std::exception_ptr e) {
                                seen = describeException(e);
                                return -1;
                              });
  int value = 0;
  recovered.then([&](int v) { value = v; });
  loop.runUntilIdle();
  EXPECT_FALSE(thenRan);
  EXPECT_EQ(seen, "notFound: no user");
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(FutureTest, AThrowingCallbackFailsTheDerivedFuture) {
  std::string seen;
  Future<int>::value(1)
      .then([](int) -> int { throw Error(ErrorKind::format, "bad number"); })
      .catchError([&](std::exception_ptr e) {
        seen = describeException(e);
        return 0;
      });
  loop.runUntilIdle();
  EXPECT_EQ(seen, "format: bad number");
}

TEST_F(FutureTest, OnErrorCatchesOnlyItsTypeAndPassesOthersOn) {
  int handledByError = 0;
  std::string passedOn;
  auto handle = [&](Future<int> f) {
    // Only Error is handled here: the timeout error maps to 1. The runtime_error passes through to
    // catchError, so handledByError ends at 1.
    f.onError<Error>([&](const Error& e) {
       ++handledByError;
       return e.kind() == ErrorKind::timeout ? 1 : 2;
     }).catchError([&](std::exception_ptr e) {
      passedOn = describeException(e);
      return 0;
    });
  };
  handle(Future<int>::error(Error(ErrorKind::timeout, "slow")));
  handle(Future<int>::error(std::runtime_error("plain")));
  loop.runUntilIdle();
  EXPECT_EQ(handledByError, 1);
  EXPECT_EQ(passedOn, "plain");
}

TEST_F(FutureTest, WhenCompleteRunsEitherWayAndKeepsTheResult) {
  std::vector<std::string> log;
  Future<int>::value(3).whenComplete([&] { log.push_back("done-value"); }).then([&](int v) {
    log.push_back("value " + std::to_string(v));
  });
  Future<int>::error(Error(ErrorKind::io, "x"))
      .whenComplete([&] { log.push_back("done-error"); })
      .catchError([&](std::exception_ptr e) {
        log.push_back("error " + describeException(e));
        return 0;
      });
  loop.runUntilIdle();
  // Both whenComplete callbacks run before either downstream callback. The value and the error are
  // passed on unchanged.
  EXPECT_THAT(log, ElementsAre("done-value", "done-error", "value 3", "error io: x"));
  EXPECT_TRUE(uncaught.empty());
}

// Whether a failure reaches the uncaught-error handler, depending on what listens and when.
struct UncaughtCase {
  // Used as the test name and, after sanitizing, as the gtest parameter name.
  const char* name;
  // Runs before the completer fails, to attach listeners or queue work.
  std::function<void(EventLoop&, Completer<int>&)> arrange;
  int expectedReports;
};

// Lets gtest print a case by its name.
void PrintTo(const UncaughtCase& c, std::ostream* os) {
  *os << c.name;
}

class UncaughtFutureTest : public FakeLoopTest,
                           public ::testing::WithParamInterface<UncaughtCase> {};

TEST_P(UncaughtFutureTest, ReportsUnhandledFailuresExactlyOnce) {
  Completer<int> c;
  GetParam().arrange(loop, c);
  c.completeError(Error(ErrorKind::platform, "boom"));
  loop.runUntilIdle();
  // Advancing time and draining again makes sure no late second report appears.
  loop.advance(1s);
  loop.runUntilIdle();
  EXPECT_EQ(uncaught.size(), std::size_t(GetParam().expectedReports)) << GetParam().name;
  for (const auto& text : uncaught)
    EXPECT_EQ(text, "platform: boom");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncaughtFutureTest,
    ::testing::Values(UncaughtCase{"nobody listens", [](EventLoop&, Completer<int>&) {}, 1},
                      UncaughtCase{"error handler attached",
                                   [](EventLoop&, Completer<int>& c) {
                                     c.future().catchError([](std::exception_ptr) { return 0; });
                                   },
                                   0},
                      UncaughtCase{"end of an unhandled chain is reported, not each link",
                                   [](EventLoop&, Completer<int>& c) {
                                     // Only the end of the chain counts as unhandled, so there is
                                     // one report.
                                     c.future().then([](int v) { return v; }).then([](int v) {
                                       return v;
                                     });
                                   },
                                   1},
                      UncaughtCase{"two unhandled branches each report",
                                   [](EventLoop&, Completer<int>& c) {
                                     c.future().then([](int v) { return v; });
                                     // Both the then branch and the whenComplete branch are
                                     // unhandled ends, so there are two reports.
                                     c.future().whenComplete([] {});
                                   },
                                   2},
                      UncaughtCase{"handler attached by a microtask queued before the failure",
                                   [](EventLoop& loop, Completer<int>& c) {
                                     // The microtask is queued before the failure and runs in the
                                     // same turn, so the handler counts.
                                     loop.postMicrotask([c] {
                                       c.future().catchError([](std::exception_ptr) { return 0; });
                                     });
                                   },
                                   0},
                      UncaughtCase{"handler attached in a later task is too late",
                                   [](EventLoop& loop, Completer<int>& c) {
                                     Future<int> f = c.future();
                                     // The task runs after the failure has already been reported,
                                     // so one report still appears.
                                     loop.post([f] {
                                       f.catchError([](std::exception_ptr) { return 0; });
                                     });
                                   },
                                   1}),
    [](const auto& info) {
      // gtest parameter names may hold only letters, digits and underscores, so every other
      // character becomes '_'.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(FutureTest, CompletingTwiceIsAStateError) {
  Completer<int> c;
  c.complete(1);
  // After a completion, both complete and completeError throw a state error, and the first value,
  // 1, is kept.
  for (auto again : std::vector<std::function<void()>>{
           [&] { c.complete(2); }, [&] { c.completeError(Error(ErrorKind::unknown, "x")); }}) {
    try {
      again();
      ADD_FAILURE() << "second completion must throw";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::state);
    }
  }
  int value = 0;
  c.future().then([&](int v) { value = v; });
  loop.runUntilIdle();
  EXPECT_EQ(value, 1);
}

TEST_F(FutureTest, WaitGathersValuesInOrderOrFailsWithTheFirstError) {
  Completer<int> a, b;
  std::vector<int> values;
  // Values follow the input order, not completion order: b finishes first, but the result is [1,
  // 2].
  Future<int>::wait({a.future(), b.future()}).then([&](const std::vector<int>& v) { values = v; });
  b.complete(2);
  loop.runUntilIdle();
  EXPECT_TRUE(values.empty());
  a.complete(1);
  loop.runUntilIdle();
  EXPECT_THAT(values, ElementsAre(1, 2));

  Completer<void> x, y;
  std::string error;
  // y fails first, so its error wins. wait absorbs x's later error, so it is not reported.
  Future<void>::wait({x.future(), y.future()}).catchError([&](std::exception_ptr e) {
    error = describeException(e);
  });
  y.completeError(Error(ErrorKind::io, "first"));
  x.completeError(Error(ErrorKind::io, "second"));
  loop.runUntilIdle();
  EXPECT_EQ(error, "io: first");
  EXPECT_TRUE(uncaught.empty()) << "the later error was handled by wait";

  bool emptyDone = false;
  // An empty list completes with an empty vector.
  Future<int>::wait({}).then([&](const std::vector<int>& v) { emptyDone = v.empty(); });
  loop.runUntilIdle();
  EXPECT_TRUE(emptyDone);
}

TEST_F(FutureTest, DelayedAndTimeoutFollowTheFakeClock) {
  long long delayedAt = -1;
  Future<void>::delayed(250ms).then([&] { delayedAt = elapsedMs(); });

  Completer<int> slow;
  std::string timeoutError;
  long long timedOutAt = -1;
  // slow never completes, so the timeout fails it at 100 ms with the message checked below.
  slow.future().timeout(100ms).catchError([&](std::exception_ptr e) {
    timeoutError = describeException(e);
    timedOutAt = elapsedMs();
    return 0;
  });
  int fastValue = 0;
  // A future that already has a value passes through the timeout unchanged.
  Future<int>::value(5).timeout(100ms).then([&](int v) { fastValue = v; });

  loop.advance(1s);
  EXPECT_EQ(delayedAt, 250);
  EXPECT_EQ(timedOutAt, 100);
  EXPECT_EQ(timeoutError, "timeout: Future not completed within 100 ms");
  EXPECT_EQ(fastValue, 5);
  slow.completeError(Error(ErrorKind::io, "too late"));
  loop.runUntilIdle();
  EXPECT_TRUE(uncaught.empty()) << "a late failure after the timeout counts as handled";
}

TEST_F(FutureTest, AnAbandonedFutureReleasesWhatWaitsOnIt) {
  auto captured = std::make_shared<int>(0);
  Future<int> derived;
  {
    Completer<int> c;
    // The then callback holds the second reference to captured.
    derived = c.future().then([captured](int v) { return v; });
    EXPECT_EQ(captured.use_count(), 2);
  }
  // Destroying the completer releases the callback. derived never completes and is not reported.
  EXPECT_EQ(captured.use_count(), 1);
  loop.runUntilIdle();
  EXPECT_FALSE(derived.isCompleted());
  EXPECT_TRUE(uncaught.empty());
}

TEST(FutureNoLoopTest, MakingAFutureNeedsACurrentLoop) {
  try {
    // Constructing a Completer with no current loop throws a state error.
    Completer<int> c;
    FAIL() << "no loop is current";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::state);
  }
  // A default-constructed Future is invalid, and asking it whether it is completed throws.
  Future<int> empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_THROW(empty.isCompleted(), Error);
}

}  // namespace
}  // namespace toolkit::testing
