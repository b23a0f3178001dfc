/*
 * Checks, case by case, how often a future's value is copied on its way from producer to reader.
 * The expectation is a move when only one reader can ever see the value, and a copy for each
 * further reader that can still look. Each HandoverCase's arrange builds coroutines, then-chains,
 * completers or combinators around a Handover, whose Counted values all share one CopyCounts. The
 * single parameterised test then runs the loop until idle and compares the copy count and the
 * texts seen. Handover can also keep a future or completer alive past arrange, so a case can read
 * again after the loop has run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "counted.h"
#include "loop_fixture.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"

namespace toolkit::testing {
namespace {

// Long enough to live on the heap, as the documents the app passes around do.
constexpr const char* kPayload = "a value too large for the small-string buffer";

// What one case makes, keeps and sees.
struct Handover {
  // Shared by every Counted that make creates, so copies made anywhere along a chain add up here.
  std::shared_ptr<CopyCounts> counts = std::make_shared<CopyCounts>();
  std::vector<std::string> seen;
  // Used only by cases that must keep a handle or completer past arrange; it lives as long as the
  // test.
  Future<Counted> kept;
  std::optional<Completer<Counted>> keptCompleter;

  Counted make() { return Counted(counts, kPayload); }
  void see(const Counted& value) { seen.push_back(value.text()); }
};

Future<Counted> fresh(Handover& h) {
  co_return h.make();
}

// The local is returned after a suspension, yet it is still expected to be moved out rather than
// copied.
Future<Counted> fromLocalAfterAWait(Handover& h) {
  Counted local = h.make();
  co_await yieldToLoop();
  co_return local;
}

Task awaitTemporary(Handover& h) {
  Counted value = co_await fresh(h);
  h.see(value);
}

Task awaitLocalReturn(Handover& h) {
  Counted value = co_await fromLocalAfterAWait(h);
  h.see(value);
}

Task awaitMovedHandle(Handover& h) {
  Future<Counted> future = fresh(h);
  Counted value = co_await std::move(future);
  h.see(value);
  // Queried after awaiting the moved handle; the expected "handle consumed" shows that awaiting an
  // rvalue empties it.
  h.seen.push_back(future.valid() ? "handle kept" : "handle consumed");
}

Task awaitNamedTwice(Handover& h) {
  Future<Counted> future = fresh(h);
  // Each await of a named future gets its own copy, since the future must still hold the value for
  // the next await: two copies in all.
  Counted first = co_await future;
  Counted second = co_await future;
  h.see(first);
  h.see(second);
}

struct HandoverCase {
  const char* name;
  // Lambdas that capture h by reference rely on h outliving the loop run that follows arrange.
  std::function<void(Handover&, EventLoop&)> arrange;
  int copies;
  std::vector<std::string> seen;
};

// Lets gtest print a failing parameter as its case name.
void PrintTo(const HandoverCase& c, std::ostream* os) {
  *os << c.name;
}

class ValueHandoverTest : public FakeLoopTest,
                          public ::testing::WithParamInterface<HandoverCase> {};

TEST_P(ValueHandoverTest, MovesToTheOnlyReaderAndCopiesForEachReaderThatCanStillLook) {
  Handover h;
  GetParam().arrange(h, loop);
  loop.runUntilIdle();
  EXPECT_EQ(h.counts->copies, GetParam().copies);
  EXPECT_EQ(h.seen, GetParam().seen);
  // A case whose value went astray would leave an uncaught error; none may.
  EXPECT_TRUE(uncaught.empty());
}

const std::string kSeen = kPayload;

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueHandoverTest,
    ::testing::Values(
        HandoverCase{"co_await of a temporary",
                     [](Handover& h, EventLoop&) { awaitTemporary(h); },
                     0,
                     {kSeen}},
        HandoverCase{"co_return of a local after a suspension",
                     [](Handover& h, EventLoop&) { awaitLocalReturn(h); },
                     0,
                     {kSeen}},
        HandoverCase{"co_await of a moved handle consumes it",
                     [](Handover& h, EventLoop&) { awaitMovedHandle(h); },
                     0,
                     {kSeen, "handle consumed"}},
        HandoverCase{"co_await of a named future copies so it can be awaited again",
                     [](Handover& h, EventLoop&) { awaitNamedTwice(h); },
                     2,
                     {kSeen, kSeen}},
        HandoverCase{"then chain on a temporary",
                     [](Handover& h, EventLoop&) {
                       Future<Counted>::value(h.make())
                           .then([](Counted v) { return v; })
                           .then([&h](Counted v) { h.see(v); });
                     },
                     0,
                     {kSeen}},
        HandoverCase{
            "then by const reference",
            [](Handover& h, EventLoop&) { fresh(h).then([&h](const Counted& v) { h.see(v); }); },
            0,
            {kSeen}},
        HandoverCase{"two listeners on one future both get it",
                     [](Handover& h, EventLoop&) {
                       Completer<Counted> c;
                       Future<Counted> f = c.future();
                       // Two readers of one future: one needs a copy and the other can take the
                       // value, so one copy is expected.
                       f.then([&h](Counted v) { h.see(v); });
                       f.then([&h](Counted v) { h.see(v); });
                       c.complete(h.make());
                     },
                     1,
                     {kSeen, kSeen}},
        HandoverCase{"a kept handle still reads the value later",
                     [](Handover& h, EventLoop& loop) {
                       h.kept = fresh(h);
                       // The first reader runs before the second is attached, but h.kept still
                       // holds the value, so both readers get copies: two.
                       h.kept.then([&h](Counted v) { h.see(v); });
                       loop.runUntilIdle();
                       h.kept.then([&h](Counted v) { h.see(v); });
                     },
                     2,
                     {kSeen, kSeen}},
        HandoverCase{"a live completer can still hand out the future",
                     [](Handover& h, EventLoop& loop) {
                       // The completer is kept alive, so the first by-value reader must copy,
                       // while the later const-reference reader needs none: one copy.
                       h.keptCompleter.emplace();
                       h.keptCompleter->future().then([&h](Counted v) { h.see(v); });
                       h.keptCompleter->complete(h.make());
                       loop.runUntilIdle();
                       h.keptCompleter->future().then([&h](const Counted& v) { h.see(v); });
                     },
                     1,
                     {kSeen, kSeen}},
        HandoverCase{"whenComplete, catchError and timeout pass it on",
                     [](Handover& h, EventLoop&) {
                       // Every pass-through step is expected to move the value along, giving zero
                       // copies.
                       fresh(h)
                           .whenComplete([] {})
                           .whenComplete([] { return Future<void>::value(); })
                           .catchError([&h](std::exception_ptr) { return h.make(); })
                           .timeout(std::chrono::seconds(1))
                           .then([&h](Counted v) { h.see(v); });
                     },
                     0,
                     {kSeen}},
        HandoverCase{
            "wait and completeFrom pass them on",
            [](Handover& h, EventLoop&) {
              Completer<Counted> c;
              // completeFrom forwards one fresh future into c, and wait gathers both values into a
              // vector with no copies.
              c.completeFrom(fresh(h));
              Future<Counted>::wait({c.future(), fresh(h)}).then([&h](std::vector<Counted> values) {
                for (const auto& v : values)
                  h.see(v);
              });
            },
            0,
            {kSeen, kSeen}}),
    [](const auto& info) {
      // Every character that is not a letter or digit becomes '_', so "co_await of a temporary"
      // becomes "co_await_of_a_temporary".
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace toolkit::testing
