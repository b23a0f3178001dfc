// Asynchronous work that outlives the state that started it: guarded member coroutines, guarded
// callbacks, and a dialog that closes itself and then reports on the app's navigator.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/controls/buttons.h"

namespace toolkit {
namespace {

using namespace shell_test;

// What a loader saw, kept outside the state so it can be read after the state is gone.
struct Trace {
  int resumed = 0;
  int callbacks = 0;
  int framesDestroyed = 0;
  std::string shown;
};

// Counts the destruction of a coroutine frame's locals.
struct FrameProbe {
  Trace* trace;
  ~FrameProbe() { ++trace->framesDestroyed; }
};

class Loader final : public StatefulWidget {
 public:
  struct Props {
    Future<std::string> source;
    Trace* trace;
  };
  explicit Loader(Props p) : props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

class LoaderState final : public State<Loader> {
 public:
  void initState() override {
    load();
    widget()
        .props.source
        .then(lifetime().bind([this](const std::string&) { ++widget().props.trace->callbacks; }))
        .catchError([](std::exception_ptr) {});
  }
  WidgetPtr build(BuildContext&) override { return label(text_.empty() ? "loading" : text_); }

 private:
  // A member coroutine: `this` is read after the await only when the guard resumed it.
  Task load() {
    Trace* trace = widget().props.trace;
    FrameProbe probe{trace};
    auto life = lifetime();
    std::string text = co_await life.guard(widget().props.source);
    ++trace->resumed;
    setState([&] { text_ = text; });
    trace->shown = text;
  }
  std::string text_;
};

std::unique_ptr<StateBase> Loader::createState() const {
  return std::make_unique<LoaderState>();
}

class StateLifetimeTest : public ::testing::Test {
 protected:
  void mountLoader() {
    tester.pumpWidget(shell.app(make<Loader>({.source = source.future(), .trace = &trace})));
    tester.pumpAndSettle();
  }
  void removeLoader() {
    tester.pumpWidget(shell.app(page("Other")));
    tester.pumpAndSettle();
  }
  WidgetTester tester;
  ShellApp shell;
  Completer<std::string> source;
  Trace trace;
};

TEST_F(StateLifetimeTest, AMountedStateResumesAndRebuilds) {
  mountLoader();
  source.complete("Ready");
  tester.pumpAndSettle();
  EXPECT_EQ(trace.resumed, 1);
  EXPECT_EQ(trace.callbacks, 1);
  EXPECT_THAT(find::text("Ready"), findsOneWidget());
  EXPECT_EQ(trace.framesDestroyed, 1);
}

struct EndCase {
  const char* name;
  bool fails;
};

class StateLifetimeEndTest : public StateLifetimeTest,
                             public ::testing::WithParamInterface<EndCase> {};

TEST_P(StateLifetimeEndTest, ARemovedStateEndsItsCoroutineQuietly) {
  mountLoader();
  removeLoader();
  EXPECT_THAT(find::text("loading"), findsNothing());
  if (GetParam().fails) {
    source.completeError(Error(ErrorKind::io, "offline"));
  } else {
    source.complete("Late");
  }
  tester.pumpAndSettle();
  EXPECT_EQ(trace.resumed, 0);
  EXPECT_EQ(trace.callbacks, 0);
  EXPECT_EQ(trace.shown, "");
  // The frame was destroyed without resuming, and nothing reached the crash handler.
  EXPECT_EQ(trace.framesDestroyed, 1);
  EXPECT_TRUE(tester.takeErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, StateLifetimeEndTest,
                         ::testing::Values(EndCase{"value", false}, EndCase{"error", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StateLifetime, ALifetimeOutlivesItsStateAndWasNeverAliveByDefault) {
  EXPECT_FALSE(Lifetime().alive());
  WidgetTester tester;
  ShellApp shell;
  Completer<std::string> never;
  Trace trace;
  tester.pumpWidget(shell.app(make<Loader>({.source = never.future(), .trace = &trace})));
  Lifetime life;
  {
    auto* element = find::byType<Loader>().evaluate().at(0);
    life = element->state()->lifetime();
  }
  EXPECT_TRUE(life.alive());
  tester.pumpWidget(shell.app(page("Other")));
  EXPECT_FALSE(life.alive());
}

// The idiom for a flow that closes its own dialog and goes on: a free coroutine with its inputs
// by value; everything after the close goes through the navigator key.
Task reportFlow(GlobalKey<NavigatorState> navigator, RouteHandle ownDialog, std::string who,
                Future<bool> sent) {
  ownDialog.remove();
  bool ok = co_await std::move(sent);
  std::string message = (ok ? "Reported " : "Not reported ") + who;
  showDialog(navigator, {.builder = dialogWith(message)});
}

TEST(StateLifetime, ASelfClosingDialogFlowOpensItsLaterDialogOnTheNavigatorKey) {
  WidgetTester tester;
  ShellApp shell;
  tester.pumpWidget(shell.app(nullptr));
  Completer<bool> backend;
  auto handle = std::make_shared<RouteHandle>();
  *handle = showDialog(shell.navigator, {.builder =
                                             [&, handle](BuildContext&) {
                                               return make<AlertDialog>({
                                                   .title = label("Report Ann?"),
                                                   .actions = {make<TextButton>({
                                                       .onPressed =
                                                           [&, handle] {
                                                             reportFlow(shell.navigator, *handle,
                                                                        "Ann", backend.future());
                                                           },
                                                       .child = label("REPORT"),
                                                   })},
                                               });
                                             }})
                .route;
  tester.pumpAndSettle();
  tester.tap(find::text("REPORT"));
  tester.pumpAndSettle();
  // The dialog whose button started the flow is gone while the flow waits.
  EXPECT_THAT(find::text("Report Ann?"), findsNothing());
  backend.complete(true);
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("Reported Ann"), findsOneWidget());
  EXPECT_TRUE(tester.takeErrors().empty());
}

}  // namespace
}  // namespace toolkit
