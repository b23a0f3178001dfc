// Future and stream builders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scroll_fixture.h"

namespace toolkit {
namespace {

// Builds the text the tests compare against: the connection state's name, then " data=<value>" if
// the snapshot holds data and " error" if it holds an error. For example, a waiting snapshot that
// still holds "hello" gives "waiting data=hello". The states array is indexed by the enum's int
// value, so its order must match none, waiting, active, done.
std::string describe(const AsyncSnapshot<std::string>& s) {
  const char* states[] = {"none", "waiting", "active", "done"};
  std::string d = states[int(s.connectionState)];
  if (s.hasData()) d += " data=" + *s.data;
  if (s.hasError()) d += " error";
  return d;
}

// Shared builder for both builder kinds: the snapshot becomes the tree's only Text, so shown() can
// read the state back.
auto showSnapshot = [](BuildContext&, const AsyncSnapshot<std::string>& s) -> WidgetPtr {
  return make<Text>({.data = describe(s)});
};

// Returns the single Text's data. If there are zero or several Texts, it returns a marker such as
// "<2 texts>", so a failed expectation prints the count instead of reading a missing widget.
std::string shown() {
  auto texts = find::byType<Text>().evaluate();
  if (texts.size() != 1) return "<" + std::to_string(texts.size()) + " texts>";
  return static_cast<const Text&>(texts[0]->widget()).props.data;
}

// An empty Future (passed as {}) gives the no-future case, and initial is the data shown before
// any result arrives.
WidgetPtr futureBuilder(Future<std::string> f, std::optional<std::string> initial = {}) {
  return make<FutureBuilder<std::string>>(
      {.future = std::move(f), .initialData = std::move(initial), .builder = showSnapshot});
}

TEST(FutureBuilder, GoesFromWaitingToDataOrError) {
  WidgetTester t;
  Completer<std::string> ok, bad;
  // Both pumps use the same Column shape, so the second one updates this builder in place, and the
  // state that holds "hello" is kept.
  t.pumpWidget(make<Column>({.children = {futureBuilder(ok.future())}}));
  EXPECT_EQ(shown(), "waiting");
  ok.complete("hello");
  // The completion shows only after a frame is pumped.
  t.pump();
  EXPECT_EQ(shown(), "done data=hello");

  t.pumpWidget(make<Column>({.children = {futureBuilder(bad.future())}}));
  // A new future starts waiting again, keeping the last data until it completes.
  EXPECT_EQ(shown(), "waiting data=hello");
  bad.completeError(std::make_exception_ptr(std::runtime_error("no network")));
  t.pump();
  EXPECT_EQ(shown(), "done data=hello error");
  // The error went into the snapshot, so the tester recorded nothing.
  EXPECT_TRUE(t.takeErrors().empty());  // the builder handled it
}

TEST(FutureBuilder, NoFutureIsStateNoneAndInitialDataShowsAtOnce) {
  WidgetTester t;
  // With no future, the first frame already shows state none and the initial data, without any
  // further pump.
  t.pumpWidget(futureBuilder({}, "cached"));
  EXPECT_EQ(shown(), "none data=cached");
}

TEST(FutureBuilder, TheResultOfAReplacedFutureIsIgnored) {
  WidgetTester t;
  Completer<std::string> first, second;
  t.pumpWidget(futureBuilder(first.future()));
  // The builder now follows the second future, so the first one's completion must not reach the
  // snapshot.
  t.pumpWidget(futureBuilder(second.future()));
  first.complete("late");
  t.pump();
  EXPECT_EQ(shown(), "waiting");
  second.complete("current");
  t.pump();
  EXPECT_EQ(shown(), "done data=current");
  // The same future given again (a rebuild of the parent) does not restart it.
  t.pumpWidget(futureBuilder(second.future()));
  EXPECT_EQ(shown(), "done data=current");
}

TEST(FutureBuilder, CompletingAfterTheBuilderIsGoneIsHarmless) {
  WidgetTester t;
  Completer<std::string> c;
  t.pumpWidget(futureBuilder(c.future()));
  // Replacing the builder with a SizedBox removes it from the tree before the future completes.
  t.pumpWidget(make<SizedBox>({}));
  c.complete("too late");
  t.pump();
  EXPECT_FALSE(t.hasErrors());
}

WidgetPtr streamBuilder(Stream<std::string> s) {
  return make<StreamBuilder<std::string>>({.stream = std::move(s), .builder = showSnapshot});
}

TEST(StreamBuilder, ShowsEachEventThenDone) {
  WidgetTester t;
  StreamController<std::string> c;
  t.pumpWidget(streamBuilder(c.stream()));
  EXPECT_EQ(shown(), "waiting");
  // Each event shows only after a pump.
  c.add("one");
  t.pump();
  EXPECT_EQ(shown(), "active data=one");
  // An error event keeps the state active and the last data and only adds the error flag. The next
  // data event clears the flag.
  c.addError(std::make_exception_ptr(std::runtime_error("denied")));
  t.pump();
  EXPECT_EQ(shown(), "active data=one error");
  c.add("two");
  t.pump();
  EXPECT_EQ(shown(), "active data=two");
  // Closing the stream moves the state to done and keeps the last data.
  c.close();
  t.pump();
  EXPECT_EQ(shown(), "done data=two");
}

TEST(StreamBuilder, ANewStreamIsSubscribedAndTheOldOneCancelled) {
  WidgetTester t;
  bool firstCancelled = false;
  // onCancel records when the builder drops its subscription to this controller.
  StreamController<std::string> first({.onCancel = [&] { firstCancelled = true; }});
  StreamController<std::string> second;
  t.pumpWidget(streamBuilder(first.stream()));
  // A rebuild with the same single-subscription stream must not listen twice.
  t.pumpWidget(streamBuilder(first.stream()));
  EXPECT_FALSE(t.hasErrors());
  first.add("a");
  t.pump();
  // Switching streams cancels the first one, and the snapshot goes back to waiting while still
  // holding "a".
  t.pumpWidget(streamBuilder(second.stream()));
  EXPECT_TRUE(firstCancelled);
  EXPECT_EQ(shown(), "waiting data=a");
  second.add("b");
  t.pump();
  EXPECT_EQ(shown(), "active data=b");
  // Leaving the tree cancels too.
  bool secondCancelled = false;
  // The flag set here belongs to the third controller, so the check below is about the third
  // stream being cancelled.
  StreamController<std::string> third({.onCancel = [&] { secondCancelled = true; }});
  t.pumpWidget(streamBuilder(third.stream()));
  // The SizedBox takes the builder's place, which removes it and must cancel its subscription.
  t.pumpWidget(make<SizedBox>({}));
  EXPECT_TRUE(secondCancelled);
}

}  // namespace
}  // namespace toolkit
