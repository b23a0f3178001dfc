// Pull-to-refresh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "scroll_fixture.h"
#include "toolkit/shell/app.h"

namespace toolkit {
namespace {

using namespace scroll_test;

// Matches any widget whose type name contains "RefreshSpinner", so a test sees the spinner through
// its type name alone; findsNothing therefore means no widget of such a type is in the tree.
Finder spinner() {
  return find::byWidgetPredicate("refresh spinner", [](const Widget& w) {
    return w.typeName().find("RefreshSpinner") != std::string::npos;
  });
}

// Gives the test control over each refresh: calls counts the onRefresh invocations, and pending
// holds the completer whose future the indicator waits on, so the spinner ends only when the test
// completes it.
struct RefreshFixture {
  int calls = 0;
  std::optional<Completer<void>> pending;

  WidgetPtr app(int items) {
    return make<App>({.home = make<RefreshIndicator>({
                          .onRefresh =
                              [this] {
                                ++calls;
                                // emplace replaces the completer of any earlier refresh, so
                                // pending always belongs to the latest call.
                                pending.emplace();
                                return pending->future();
                              },
                          .color = Color(0xFF2884DF),
                          .child = make<ListView>({
                              .itemCount = items,
                              .itemBuilder = [](BuildContext&, int i) { return item(i); },
                          }),
                      })});
  }
};

// Drags from (400, 100) in ten equal moves, one 16 ms frame each, then lifts and pumps once; a
// distance of 200 gives ten 20 px moves.
void pull(WidgetTester& t, double distance) {
  auto g = t.startGesture({400, 100});
  for (int i = 0; i < 10; ++i) {
    g.moveBy({0, distance / 10});
    t.pump(16ms);
  }
  g.up();
  t.pump();
}

TEST(RefreshIndicator, APullOnAShortListRefreshesAndSpinsUntilTheFutureCompletes) {
  RefreshFixture f;
  WidgetTester t;
  t.pumpWidget(f.app(3));
  EXPECT_THAT(spinner(), findsNothing());
  pull(t, 200);
  EXPECT_EQ(f.calls, 1);
  EXPECT_THAT(spinner(), findsOneWidget());
  // The spinner stays (and turns) however long the refresh takes.
  t.pump(3s);
  EXPECT_THAT(spinner(), findsOneWidget());
  // A second pull while refreshing starts nothing.
  pull(t, 200);
  EXPECT_EQ(f.calls, 1);
  // The completion is delivered through frames, and the spinner is checked only after the two
  // pumps that follow.
  f.pending->complete();
  t.pump();
  t.pump();
  EXPECT_THAT(spinner(), findsNothing());
  // And the next pull refreshes again.
  pull(t, 200);
  EXPECT_EQ(f.calls, 2);
}

TEST(RefreshIndicator, PullsTooShortOrAwayFromTheTopDoNotRefresh) {
  RefreshFixture f;
  WidgetTester t;
  t.pumpWidget(f.app(100));
  // A drag of half the trigger distance plus 18 px must neither call onRefresh nor leave a
  // spinner.
  pull(t, kRefreshTriggerDistance / 2 + 18);
  EXPECT_EQ(f.calls, 0);
  EXPECT_THAT(spinner(), findsNothing());
  // Scrolled down, a pull brings the content back first and does not refresh.
  t.sendPointer(PointerEvent{
      .kind = PointerEventKind::scroll, .position = {400, 300}, .scrollDelta = {0, 500}});
  // The 500 px wheel step leaves the 100-item list away from its top, so the following 200 px pull
  // only scrolls content back.
  t.pump();
  pull(t, 200);
  EXPECT_EQ(f.calls, 0);
}

TEST(RefreshIndicator, AFailedRefreshEndsTheSpinnerAndIsReported) {
  RefreshFixture f;
  WidgetTester t;
  t.pumpWidget(f.app(3));
  pull(t, 200);
  ASSERT_EQ(f.calls, 1);
  // A failed future must also end the spinner, and its error must reach the tester's error list
  // with its message.
  f.pending->completeError(std::make_exception_ptr(std::runtime_error("offline")));
  t.pump();
  t.pump();
  EXPECT_THAT(spinner(), findsNothing());
  // takeErrors hands over what the tester recorded; exactly one entry is expected.
  auto errors = t.takeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].description, ::testing::HasSubstr("offline"));
}

}  // namespace
}  // namespace toolkit
