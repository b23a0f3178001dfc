// The app-wide snack-bar queue: one message at a time, each for its own duration.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/widgets/rendering/proxy_box.h"

namespace toolkit {
namespace {

using namespace shell_test;
using namespace std::chrono_literals;

// Builds a snack bar whose text, background and display time are all given, so each test can tell
// messages apart by colour and timing.
SnackBarPtr message(std::string text, Color color, Duration duration) {
  return make<SnackBar>(
      {.content = label(std::move(text)), .backgroundColor = color, .duration = duration});
}

// The background the snack bar showing `text` is drawn with.
Color backgroundOf(const std::string& text) {
  // Walks up from the text to its enclosing SnackBar and dereferences its background, so it suits
  // only bars built with a colour, as message() builds them.
  const SnackBar& bar =
      find::ancestor({.of = find::text(text), .matching = find::byType<SnackBar>()})
          .widget<SnackBar>();
  return *bar.props.backgroundColor;
}

TEST(SnackBarTest, MessagesShowOneAfterTheOtherForTheirOwnDurations) {
  WidgetTester tester;
  ShellApp shell;
  tester.pumpWidget(shell.app(nullptr));
  tester.pumpAndSettle();

  // Both calls succeed because the messenger is mounted. Only the first shows, and the second
  // waits, so waitingCount is 1.
  ASSERT_TRUE(showSnackBar(shell.messenger, message("first", colors::red, 5s)));
  ASSERT_TRUE(showSnackBar(shell.messenger, message("second", colors::green, 2s)));
  tester.pump();
  EXPECT_THAT(find::text("first"), findsOneWidget());
  EXPECT_THAT(find::text("second"), findsNothing());
  EXPECT_EQ(backgroundOf("first"), colors::red);
  EXPECT_EQ(shell.messenger.currentState()->waitingCount(), 1u);

  // After 4900ms of the first message's 5s it is still shown. The next 100ms reaches 5s, and in
  // that same pump the second message replaces it.
  tester.pump(4900ms);
  EXPECT_THAT(find::text("first"), findsOneWidget());
  tester.pump(100ms);
  EXPECT_THAT(find::text("first"), findsNothing());
  EXPECT_THAT(find::text("second"), findsOneWidget());
  EXPECT_EQ(backgroundOf("second"), colors::green);

  // The second message's time runs from when it appeared.
  tester.pump(1900ms);
  // Here 1900ms of the second message's 2s have passed, and 100ms more ends it.
  EXPECT_THAT(find::text("second"), findsOneWidget());
  tester.pump(100ms);
  EXPECT_THAT(find::text("second"), findsNothing());
  // With the queue empty, the messenger shows nothing.
  EXPECT_EQ(shell.messenger.currentState()->current(), nullptr);
}

TEST(SnackBarTest, AMessageOutlivesAChangeOfScreen) {
  WidgetTester tester;
  ShellApp shell;
  tester.pumpWidget(shell.app(nullptr));
  tester.pumpAndSettle();
  showSnackBar(shell.messenger, message("saved", colors::green, 5s));
  // routes::none() removes every route below the new page, home included. The message is still
  // shown 1s into its 5s, next to the new page's body.
  shell.nav().pushAndRemoveUntil(pageRoute("Next"), routes::none());
  tester.pump(1s);
  EXPECT_THAT(find::text("saved"), findsOneWidget());
  EXPECT_THAT(find::text("Next body"), findsOneWidget());
}

TEST(SnackBarTest, ThePageOnViewShowsItAboveItsBottomBarEvenUnderADialog) {
  WidgetTester tester;
  ShellApp shell;
  auto home = make<Scaffold>({
      .body = label("tabs"),
      .bottomNavigationBar = make<BottomNavigationBar>(
          {.items = {{.label = "One"}, {.label = "Two"}}, .currentIndex = 0}),
  });
  tester.pumpWidget(shell.app(home));
  tester.pumpAndSettle();
  showSnackBar(shell.messenger, message("hello", colors::blue, 5s));
  tester.pump();
  ASSERT_THAT(find::text("hello"), findsOneWidget());
  const Rect bar = find::byType<BottomNavigationBar>().rect();
  const Rect snack = find::byType<SnackBar>().rect();
  // The snack bar's bottom meets the bottom navigation bar's top edge, and it spans the full
  // 800-wide window.
  EXPECT_DOUBLE_EQ(snack.bottom, bar.top);
  EXPECT_DOUBLE_EQ(snack.width(), 800);

  // A dialog over the page leaves the message where it was, once.
  showDialog(shell.navigator, {.builder = dialogWith("Over")});
  // The dialog is pushed over the page. The message is still found exactly once and stays on the
  // bar's top edge.
  tester.pump();
  EXPECT_THAT(find::text("hello"), findsOneWidget());
  EXPECT_DOUBLE_EQ(find::byType<SnackBar>().rect().bottom, bar.top);

  // A page without a scaffold leaves it to the messenger, at the window's bottom edge.
  shell.nav().push(makePageRoute([](BuildContext&) { return label("bare page"); }));
  tester.pump();
  EXPECT_THAT(find::text("hello"), findsOneWidget());
  // The bare page has no scaffold or bottom bar, so the message sits at the window's bottom edge,
  // 600.
  EXPECT_DOUBLE_EQ(find::byType<SnackBar>().rect().bottom, 600);
}

TEST(SnackBarTest, WithoutAMountedMessengerNothingHappens) {
  GlobalKey<SnackBarMessengerState> unmounted;
  WidgetTester tester;
  // The key was never mounted, and the mounted tree has no messenger, so both calls answer false
  // and nothing appears.
  EXPECT_FALSE(showSnackBar(unmounted, message("lost", colors::red, 1s)));
  tester.pumpWidget(make<Center>({.child = label("no app")}));
  EXPECT_FALSE(showSnackBar(unmounted, message("lost", colors::red, 1s)));
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("lost"), findsNothing());
}

TEST(SnackBarTest, ClearingEndsTheCurrentAndDropsTheQueued) {
  WidgetTester tester;
  ShellApp shell;
  tester.pumpWidget(shell.app(nullptr));
  tester.pumpAndSettle();
  auto& m = *shell.messenger.currentState();
  std::vector<SnackBarClosedReason> reasons;
  // Queues three messages, each recording the reason its future completes with.
  for (const char* t : {"a", "b", "c"})
    m.showSnackBar(message(t, colors::blue, 5s)).then([&](SnackBarClosedReason r) {
      reasons.push_back(r);
    });
  tester.pump();
  // After one pump "a" is current and "b" and "c" wait. Clearing completes all three futures, so
  // three reasons arrive.
  m.clearSnackBars();
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("a"), findsNothing());
  EXPECT_THAT(find::text("b"), findsNothing());
  EXPECT_EQ(m.current(), nullptr);
  EXPECT_EQ(reasons.size(), 3u);
}

}  // namespace
}  // namespace toolkit
