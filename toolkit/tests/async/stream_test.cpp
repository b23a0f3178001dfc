/*
 * Tests StreamController and the streams it hands out. A single-subscription stream keeps events
 * until its one listener arrives, a broadcast stream delivers only to current listeners, and every
 * delivery happens on a later loop turn. Recorder turns listener callbacks into tagged text lines
 * and Hooks counts the controller's onListen and onCancel calls. Each test feeds events through
 * add, addError and close, runs the fake loop until idle, and compares the recorded lines and
 * counts. Cancellation, pausing, error routing, map and where, first, and copies per listener are
 * each covered.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "counted.h"
#include "loop_fixture.h"
#include "toolkit/async/stream.h"

namespace toolkit::testing {
namespace {

using ::testing::ElementsAre;

// Records what a listener receives, as text.
struct Recorder {
  std::vector<std::string> events;
  // The tag prefixes every line so listeners sharing one list can be told apart: tag "b" with data
  // 2 records "b2".
  StreamListener<int> listener(std::string tag = "") {
    return {
        .onData = [this, tag](const int& v) { events.push_back(tag + std::to_string(v)); },
        .onError =
            [this, tag](std::exception_ptr e) {
              events.push_back(tag + "error " + describeException(e));
            },
        .onDone = [this, tag] { events.push_back(tag + "done"); },
    };
  }
};

// The hooks capture this, so a Hooks must outlive any controller it is given to; each test
// declares it first for that reason.
struct Hooks {
  int listens = 0;
  int cancels = 0;
  StreamControllerHooks hooks() {
    return {.onListen = [this] { ++listens; }, .onCancel = [this] { ++cancels; }};
  }
};

using StreamTest = FakeLoopTest;

TEST_F(StreamTest, SingleSubscriptionKeepsEarlyEventsAndDeliversInOrderLater) {
  Hooks hooks;
  StreamController<int> controller(hooks.hooks());
  controller.add(1);
  controller.addError(Error(ErrorKind::io, "read failed"));
  controller.add(2);
  controller.close();
  Recorder rec;
  // Listening replays the buffered data, error, data and done in the order they were added, but
  // only on the next loop turn.
  StreamSubscription sub = controller.stream().listen(rec.listener());
  EXPECT_EQ(hooks.listens, 1);
  EXPECT_TRUE(rec.events.empty()) << "delivery is asynchronous";
  loop.runUntilIdle();
  EXPECT_THAT(rec.events, ElementsAre("1", "error io: read failed", "2", "done"));
  // Done alone ends the subscription and reaches onCancel, with no explicit cancel.
  EXPECT_FALSE(sub.isActive());
  EXPECT_EQ(hooks.cancels, 1) << "the producer hears that the listener is gone";
  // Adding after close throws Error rather than dropping the value.
  EXPECT_THROW(controller.add(3), Error);
}

TEST_F(StreamTest, ASecondListenOnASingleSubscriptionStreamIsAStateError) {
  StreamController<int> controller;
  Recorder rec;
  StreamSubscription first = controller.stream().listen(rec.listener());
  // Cancelling does not free a single-subscription stream for another listener; the next listen
  // still throws a state error.
  first.cancel();
  try {
    StreamSubscription second = controller.stream().listen(rec.listener());
    FAIL() << "second listen must throw";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::state);
  }
}

TEST_F(StreamTest, CancelStopsEventsAlreadyQueuedAndReachesTheProducer) {
  Hooks hooks;
  StreamController<int> controller(hooks.hooks());
  Recorder rec;
  StreamSubscription sub = controller.stream().listen(rec.listener());
  EXPECT_TRUE(controller.hasListener());
  controller.add(1);
  controller.add(2);
  // Events 1 and 2 are queued but not yet delivered; cancel discards them and calls onCancel
  // synchronously.
  sub.cancel();
  EXPECT_EQ(hooks.cancels, 1) << "onCancel runs at once";
  EXPECT_FALSE(controller.hasListener());
  controller.add(3);
  loop.runUntilIdle();
  EXPECT_TRUE(rec.events.empty());
  // A second cancel changes nothing, so the count stays at one.
  sub.cancel();
  EXPECT_EQ(hooks.cancels, 1);
}

TEST_F(StreamTest, CancellingFromInsideOnDataStopsTheRest) {
  StreamController<int> controller;
  std::vector<int> seen;
  // Declared before listen so the lambda can capture it by reference and cancel from inside its
  // own onData; 3 and 4, queued in the same loop run, are then never delivered.
  StreamSubscription sub;
  sub = controller.stream().listen({.onData = [&](const int& v) {
    seen.push_back(v);
    if (v == 2) sub.cancel();
  }});
  for (int i = 1; i <= 4; ++i)
    controller.add(i);
  loop.runUntilIdle();
  EXPECT_THAT(seen, ElementsAre(1, 2));
}

TEST_F(StreamTest, DroppingTheSubscriptionCancelsIt) {
  Hooks hooks;
  StreamController<int> controller(hooks.hooks());
  Recorder rec;
  { StreamSubscription sub = controller.stream().listen(rec.listener()); }
  EXPECT_EQ(hooks.cancels, 1);
  controller.add(1);
  loop.runUntilIdle();
  EXPECT_TRUE(rec.events.empty());
}

TEST_F(StreamTest, BroadcastReachesEveryCurrentListener) {
  Hooks hooks;
  auto controller = StreamController<int>::broadcast(hooks.hooks());
  controller.add(0);  // nobody listens: dropped
  Recorder rec;
  StreamSubscription a = controller.stream().listen(rec.listener("a"));
  StreamSubscription b = controller.stream().listen(rec.listener("b"));
  EXPECT_EQ(hooks.listens, 1) << "onListen for the first listener only";
  controller.add(1);
  loop.runUntilIdle();
  // Cancelling a leaves b listening, so onCancel waits for the last listener to go, which here
  // happens when b receives done.
  a.cancel();
  EXPECT_EQ(hooks.cancels, 0) << "b still listens";
  controller.add(2);
  controller.close();
  loop.runUntilIdle();
  EXPECT_THAT(rec.events, ElementsAre("a1", "b1", "b2", "bdone"));
  EXPECT_EQ(hooks.cancels, 1);

  // Listening after close gets just the end.
  StreamSubscription late = controller.stream().listen(rec.listener("late"));
  // A late listener on a closed broadcast stream receives only done.
  loop.runUntilIdle();
  EXPECT_EQ(rec.events.back(), "latedone");
}

TEST_F(StreamTest, ErrorsWithoutAHandlerAreUncaughtAndCancelOnErrorEndsTheSubscription) {
  StreamController<int> controller;
  std::vector<int> seen;
  Hooks hooks;
  StreamSubscription sub =
      controller.stream().listen({.onData = [&](const int& v) { seen.push_back(v); }});
  controller.add(1);
  controller.addError(Error(ErrorKind::permission, "denied"));
  controller.add(2);
  loop.runUntilIdle();
  EXPECT_THAT(seen, ElementsAre(1, 2));
  EXPECT_THAT(uncaught, ElementsAre("permission: denied"));

  StreamController<int> strict(hooks.hooks());
  Recorder rec;
  auto listener = rec.listener();
  // With cancelOnError the first error is delivered and then the subscription ends, so 5 is
  // dropped and onCancel runs.
  listener.cancelOnError = true;
  StreamSubscription s2 = strict.stream().listen(listener);
  strict.addError(Error(ErrorKind::io, "x"));
  strict.add(5);
  loop.runUntilIdle();
  EXPECT_THAT(rec.events, ElementsAre("error io: x"));
  EXPECT_EQ(hooks.cancels, 1);
}

TEST_F(StreamTest, PausedSubscriptionsKeepEventsUntilResumed) {
  StreamController<int> controller;
  Recorder rec;
  StreamSubscription sub = controller.stream().listen(rec.listener());
  // While paused, runUntilIdle delivers nothing; the events stay queued in order and flow on
  // resume.
  sub.pause();
  controller.add(1);
  controller.add(2);
  loop.runUntilIdle();
  EXPECT_TRUE(rec.events.empty());
  sub.resume();
  loop.runUntilIdle();
  EXPECT_THAT(rec.events, ElementsAre("1", "2"));
}

TEST_F(StreamTest, MapAndWhereTransformAndCancelPassesThrough) {
  Hooks hooks;
  StreamController<int> controller(hooks.hooks());
  std::vector<std::string> seen;
  StreamSubscription sub =
      controller.stream()
          .where([](int v) { return v % 2 == 1; })
          .map([](int v) {
            if (v == 5) throw Error(ErrorKind::argument, "five");
            return "#" + std::to_string(v);
          })
          .listen({
              .onData = [&](const std::string& s) { seen.push_back(s); },
              .onError = [&](std::exception_ptr e) { seen.push_back(describeException(e)); },
          });
  for (int i = 1; i <= 5; ++i)
    controller.add(i);
  loop.runUntilIdle();
  EXPECT_THAT(seen, ElementsAre("#1", "#3", "argument: five"));
  // Cancelling the derived subscription reaches the source controller's onCancel.
  sub.cancel();
  EXPECT_EQ(hooks.cancels, 1);
}

TEST_F(StreamTest, FirstTakesOneValueThenCancels) {
  Hooks hooks;
  auto controller = StreamController<int>::broadcast(hooks.hooks());
  int first = 0;
  // first listens, completes with the first value and cancels, so 8 is not taken and onCancel runs
  // once.
  controller.stream().first().then([&](int v) { first = v; });
  controller.add(7);
  controller.add(8);
  loop.runUntilIdle();
  EXPECT_EQ(first, 7);
  EXPECT_EQ(hooks.cancels, 1);

  StreamController<int> empty;
  std::string error;
  empty.stream().first().catchError([&](std::exception_ptr e) {
    error = describeException(e);
    // Returns 0 as the replacement value for the failed int future.
    return 0;
  });
  // Closing before any value fails first with the text "state: No element".
  empty.close();
  loop.runUntilIdle();
  EXPECT_EQ(error, "state: No element");
}

// Events are moved to their one listener; a broadcast copies only for the extra listeners.
TEST_F(StreamTest, EventsAreCopiedOnlyForExtraListeners) {
  const std::string payload = "an event too large for the small-string buffer";
  for (const int listeners : {1, 2, 3}) {
    auto counts = std::make_shared<CopyCounts>();
    auto controller =
        listeners == 1 ? StreamController<Counted>() : StreamController<Counted>::broadcast();
    std::vector<std::string> seen;
    std::vector<StreamSubscription> subs;
    for (int i = 0; i < listeners; ++i) {
      // Subscriptions are kept in subs, because dropping one would cancel it before the event
      // arrives.
      subs.push_back(controller.stream().listen(
          {.onData = [&](const Counted& v) { seen.push_back(v.text()); }}));
    }
    controller.add(Counted(counts, payload));
    loop.runUntilIdle();
    EXPECT_EQ(counts->copies, listeners - 1) << listeners << " listeners";
    // Every listener sees the full payload, including the one that received the moved value.
    EXPECT_EQ(seen, std::vector<std::string>(static_cast<std::size_t>(listeners), payload));
  }
}

}  // namespace
}  // namespace toolkit::testing
