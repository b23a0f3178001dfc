/*
 * Tests logAndRethrow, which sits between a coroutine and the future it awaits. On failure it
 * writes the prefix and the error's description to the debug log and rethrows, so the awaiting
 * coroutine stops and its own future fails with the same error. On success it passes the value
 * through and logs nothing. Small coroutines each await one step through it, and outcomeOf runs
 * the fake loop until idle to read what they produced. Further tests cover moving versus copying
 * the value, failures in a Task nobody awaits, and resumption order compared with a plain
 * co_await.
 */
#include "toolkit/async/log_and_rethrow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "counted.h"
#include "loop_fixture.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/error.h"
#include "toolkit/async/future.h"
#include "toolkit/foundation/debug_log.h"

namespace toolkit::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each expected log line is this prefix followed by describeException of the failure, compared as
// a whole line.
constexpr const char* kPrefix = "saveThing() -> error: ";

using LogAndRethrowTest = FakeLoopTest;

// Adds one after the wrapped await, so a success of 41 yields 42. A failure skips the addition and
// fails the returned future.
Future<int> plusOne(Future<int> step) {
  const int value = co_await logAndRethrow(kPrefix, std::move(step));
  co_return value + 1;
}

// The Future<void> form has no value to pass on, so reaching "went on" is what shows the await
// returned normally.
Future<std::string> afterVoid(Future<void> step) {
  co_await logAndRethrow(kPrefix, std::move(step));
  co_return "went on";
}

// The outcome of `future` once the loop has run: its value, or its error as text.
template <class T>
struct Outcome {
  // Stays empty when the future fails, just as error stays empty when it succeeds, so a test can
  // check either side.
  std::optional<T> value;
  std::string error;
};
template <class T>
Outcome<T> outcomeOf(EventLoop& loop, const Future<T>& future) {
  // The callbacks capture out by reference, so they must have run before it is returned; that is
  // why the loop is run until idle first.
  Outcome<T> out;
  (void)future.then([&](const T& v) { out.value = v; }).catchError([&](std::exception_ptr e) {
    out.error = describeException(e);
  });
  loop.runUntilIdle();
  return out;
}

TEST_F(LogAndRethrowTest, AFailureIsLoggedOnceUnderItsPrefixAndStillReachesTheCaller) {
  const Error failure(ErrorKind::notFound, "no such document");
  // Built the same way the wrapper and outcomeOf describe errors, so the expected log line and
  // error text match exactly.
  const std::string text = describeException(std::make_exception_ptr(failure));
  {
    DebugLogCapture log(false);
    const Outcome<int> got = outcomeOf(loop, plusOne(Future<int>::error(failure)));
    EXPECT_EQ(got.value, std::nullopt) << "the step after the failed await did not run";
    EXPECT_EQ(got.error, text);
    EXPECT_THAT(log.lines(), ElementsAre(kPrefix + text));
  }
  {
    DebugLogCapture log(false);
    const Outcome<std::string> got = outcomeOf(loop, afterVoid(Future<void>::error(failure)));
    EXPECT_EQ(got.value, std::nullopt);
    EXPECT_EQ(got.error, text);
    EXPECT_THAT(log.lines(), ElementsAre(kPrefix + text));
  }
  EXPECT_THAT(uncaught, IsEmpty()) << "the caller listened, so nothing was left unhandled";
}

TEST_F(LogAndRethrowTest, ASuccessPassesTheValueThroughAndLogsNothing) {
  DebugLogCapture log(false);
  // 41 passes through the wrapper unchanged and plusOne adds one.
  EXPECT_EQ(outcomeOf(loop, plusOne(Future<int>::value(41))).value, 42);
  EXPECT_EQ(outcomeOf(loop, afterVoid(Future<void>::value())).value, "went on");
  EXPECT_THAT(log.lines(), IsEmpty());
}

Future<std::string> textOf(Future<Counted> step) {
  Counted got = co_await logAndRethrow(kPrefix, std::move(step));
  co_return got.text();
}

Future<std::string> textOfNamed(const Future<Counted>& step) {
  Counted got = co_await logAndRethrow(kPrefix, step);
  co_return got.text();
}

TEST_F(LogAndRethrowTest, AValueIsMovedOutOfAConsumedFutureAndCopiedOutOfANamedOne) {
  // A fresh CopyCounts for each half keeps the two copy totals apart.
  auto counts = std::make_shared<CopyCounts>();
  Completer<Counted> moved;
  Future<std::string> movedText = textOf(moved.future());
  moved.complete(Counted(counts, "a value too large for the small-string buffer"));
  // A live completer can still hand out the future, so it is replaced before the loop runs; then
  // only the awaiting coroutine can read the value, and zero copies are expected.
  moved = Completer<Counted>();
  EXPECT_EQ(outcomeOf(loop, movedText).value, "a value too large for the small-string buffer");
  EXPECT_EQ(counts->copies, 0) << "as with a plain co_await of a temporary";

  counts = std::make_shared<CopyCounts>();
  const Future<Counted> kept = Future<Counted>::value(Counted(counts, "kept"));
  EXPECT_EQ(outcomeOf(loop, textOfNamed(kept)).value, "kept");
  // One copy: the coroutine gets its own value while kept still holds the original, which is read
  // back next.
  EXPECT_EQ(counts->copies, 1);
  EXPECT_EQ(outcomeOf(loop, kept).value->text(), "kept") << "the named future stays readable";
}

// A Task gives no caller a future to listen on, so when the wrapper rethrows, the error can only
// reach the loop's uncaught handler.
Task fireAndForget(Future<void> step, std::vector<std::string>& steps) {
  co_await logAndRethrow(kPrefix, std::move(step));
  steps.push_back("after");
}

TEST_F(LogAndRethrowTest, AFailureNobodyAwaitsGoesToTheUncaughtErrorHandlerOnce) {
  DebugLogCapture log(false);
  std::vector<std::string> steps;
  fireAndForget(Future<void>::error(Error(ErrorKind::platform, "offline")), steps);
  loop.runUntilIdle();
  EXPECT_THAT(steps, IsEmpty());
  // Exactly one entry: the failure is both logged and reported uncaught a single time.
  EXPECT_THAT(uncaught, ElementsAre("platform: offline"));
  EXPECT_THAT(log.lines(), ElementsAre(std::string(kPrefix) + "platform: offline"));
}

Task resumeLogged(Future<int> step, std::vector<std::string>& order) {
  (void)co_await logAndRethrow(kPrefix, std::move(step));
  order.push_back("logged");
}

Task resumePlain(Future<int> step, std::vector<std::string>& order) {
  (void)co_await std::move(step);
  order.push_back("plain");
}

TEST_F(LogAndRethrowTest, ResumesInTheSameTurnAsAPlainAwait) {
  // Awaited first, resumed first: a wrapper coroutine in between would cost a loop turn and let
  // the plain await, registered later, run before it.
  std::vector<std::string> order;
  Completer<int> done;
  resumeLogged(done.future(), order);
  resumePlain(done.future(), order);
  // Completing only after both awaits are registered puts both resumptions into the same
  // runUntilIdle, so their order is what is tested.
  done.complete(1);
  loop.runUntilIdle();
  EXPECT_THAT(order, ElementsAre("logged", "plain"));
}

}  // namespace
}  // namespace toolkit::testing
