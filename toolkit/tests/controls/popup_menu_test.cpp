// Popup menus: the chosen value arrives after the menu closed, cancelling, disabled entries,
// entries built at each opening.
#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "toolkit/input/keys.h"

namespace toolkit::controls_test {
namespace {

// Shared by the menu tests. It records every selected value and counts cancels. routesWhenSelected
// stays -1 until onSelected stores the navigator's route count at that moment.
struct MenuFixture {
  ControlsApp app;
  std::vector<std::string> selected;
  int canceled = 0;
  int routesWhenSelected = -1;
  bool blocked = false;  // decides whether the "unblock" entry is offered

  // The builder and callbacks capture this, so the fixture must outlive every pump of the tree it
  // builds.
  WidgetPtr build() {
    return app.app({make<PopupMenuButton<std::string>>({
        .key = valueKey("menu"),
        .itemBuilder =
            [this](BuildContext&) {
              // The entries are, in order: Delete (enabled), Unavailable (disabled), and Unblock,
              // appended last only while blocked is set.
              std::vector<PopupMenuItem<std::string>> items{
                  {.value = "delete", .child = make<Text>({.data = "Delete"})},
                  {.value = "off", .child = make<Text>({.data = "Unavailable"}), .enabled = false}};
              if (blocked)
                items.push_back({.value = "unblock", .child = make<Text>({.data = "Unblock"})});
              return items;
            },
        .initialValue = std::string(""),
        .onSelected =
            [this](const std::string& v) {
              // The handler records in three steps: the value first, then the route count, then it
              // pushes a dialog. This lets the tests see where the dialog lands relative to the
              // menu.
              selected.push_back(v);
              NavigatorState& nav = *app.navigator.currentState();
              // The count read here is what the first test expects to be 1, that is, only home.
              routesWhenSelected = int(nav.routes().size());
              // What a handler typically does next: open a confirmation over the screen.
              nav.push(std::make_shared<DialogRoute>(DialogRoute::Props{
                  .builder = [](BuildContext&) { return make<Text>({.data = "Sure?"}); }}));
            },
        .onCanceled = [this] { ++canceled; },
    })});
  }
};

// Opening the menu adds one route, and each entry's tappable area is 48 high. Choosing an entry
// must end with the dialog over home and no cancel counted.
TEST(PopupMenu, ValueArrivesAfterTheMenuClosed) {
  WidgetTester tester;
  MenuFixture f;
  tester.pumpWidget(f.build());
  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  ASSERT_THAT(find::text("Delete"), findsOneWidget());
  EXPECT_EQ(f.app.navigator.currentState()->routes().size(), 2u);
  // This is the height of the nearest InkWell above the "Delete" text, which is the entry's hit
  // area.
  EXPECT_EQ(find::ancestor({.of = find::text("Delete"), .matching = find::byType<InkWell>()})
                .rect()
                .height(),
            48);

  tester.tap(find::text("Delete"));
  tester.pump();
  EXPECT_EQ(f.selected, std::vector<std::string>{"delete"});
  // The value 1 proves the menu's route was already gone when onSelected ran. As a result the
  // dialog is pushed above home, not above the menu.
  EXPECT_EQ(f.routesWhenSelected, 1);
  // The second pump lets the dialog build and the closing menu disappear.
  tester.pump();
  EXPECT_THAT(find::text("Delete"), findsNothing());
  EXPECT_THAT(find::text("Sure?"), findsOneWidget());
  // Two routes means home plus the dialog; the menu is no longer among them.
  EXPECT_EQ(f.app.navigator.currentState()->routes().size(), 2u);
  EXPECT_EQ(f.canceled, 0);
}

// Each way of dismissing must count one cancel, and neither may report a selection.
TEST(PopupMenu, OutsideTapAndEscapeCancel) {
  WidgetTester tester;
  MenuFixture f;
  tester.pumpWidget(f.build());

  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  // This taps a window point away from the menu's entries.
  tester.tapAt({400, 500});
  tester.pump();
  EXPECT_THAT(find::text("Delete"), findsNothing());
  EXPECT_EQ(f.canceled, 1);

  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  tester.sendKey(keys::escape);
  tester.pump();
  EXPECT_THAT(find::text("Delete"), findsNothing());
  EXPECT_EQ(f.canceled, 2);
  EXPECT_TRUE(f.selected.empty());
}

// A tap on the disabled entry must neither select it nor close the menu, so "Delete" is still
// found.
TEST(PopupMenu, DisabledEntryKeepsTheMenuOpen) {
  WidgetTester tester;
  MenuFixture f;
  tester.pumpWidget(f.build());
  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  tester.tap(find::text("Unavailable"));
  tester.pump();
  EXPECT_THAT(find::text("Delete"), findsOneWidget());
  EXPECT_TRUE(f.selected.empty());
}

// The entry list depends on blocked, which is read only when itemBuilder runs.
TEST(PopupMenu, EntriesAreBuiltAtEachOpening) {
  WidgetTester tester;
  MenuFixture f;
  tester.pumpWidget(f.build());
  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  EXPECT_THAT(find::text("Unblock"), findsNothing());
  tester.sendKey(keys::escape);
  tester.pump();

  // There is no pumpWidget after this change, so only a new run of itemBuilder at the next opening
  // can show "Unblock".
  f.blocked = true;
  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  tester.tap(find::text("Unblock"));
  tester.pump();
  EXPECT_EQ(f.selected, std::vector<std::string>{"unblock"});
}

// The button sits in the bottom-right corner of a 400 by 300 window. The menu must keep at least 8
// from the bottom and right edges.
TEST(PopupMenu, StaysInsideTheWindowNearItsEdge) {
  WidgetTester tester({.surfaceSize = {400, 300}});
  ControlsApp app;
  tester.pumpWidget(make<App>(
      {.navigatorKey = app.navigator,
       .home = make<Align>({.alignment = Alignment::bottomRight(),
                            .child = make<PopupMenuButton<int>>({
                                .key = valueKey("menu"),
                                .itemBuilder =
                                    [](BuildContext&) {
                                      return std::vector<PopupMenuItem<int>>{
                                          {.value = 1, .child = make<Text>({.data = "One"})},
                                          {.value = 2, .child = make<Text>({.data = "Two"})}};
                                    },
                            })})}));
  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  const Rect two = find::text("Two").rect();
  EXPECT_LE(two.bottom, 300 - 8);
  EXPECT_LE(two.right, 400 - 8);
}

// Content is limited to 500 wide in an 800-wide window: (800 - 500) / 2 = 150, so the column spans
// 150 to 650. The button, aligned top-right, therefore ends at 650.
TEST(PopupMenu, OpensAtItsButtonInAWidthLimitedApp) {
  WidgetTester tester({.surfaceSize = {800, 600}});
  ControlsApp app;
  tester.pumpWidget(make<App>(
      {.navigatorKey = app.navigator,
       .home = make<Align>({.alignment = Alignment::topRight(),
                            .child = make<PopupMenuButton<int>>({
                                .key = valueKey("menu"),
                                .itemBuilder =
                                    [](BuildContext&) {
                                      return std::vector<PopupMenuItem<int>>{
                                          {.value = 1, .child = make<Text>({.data = "One"})}};
                                    },
                            })}),
       .builder = [](BuildContext&, WidgetPtr child) { return limitContentWidth(child, 500); }}));
  const Rect button = find::byKey(valueKey("menu")).rect();
  ASSERT_NEAR(button.right, 650, 0.5);  // the content column spans 150..650
  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  const Rect one = find::text("One").rect();
  // The entry stays within the column: not right of the button's right edge and not left of 150.
  EXPECT_LE(one.right, button.right);
  // Worked example for the next check: if the button's top were 0, the expected centre is max(0,
  // 8) + 8 + 24 = 40, where 24 is half of a 48-high entry.
  EXPECT_GT(one.left, 150);
  // Over the button, kept 8 from the window edge; the entry sits below the menu padding.
  EXPECT_NEAR(one.center().dy, std::max(button.top, 8.0) + 8 + 24, 1);
}

}  // namespace
}  // namespace toolkit::controls_test

namespace toolkit::controls_test {
namespace {

// With blocked set there are three entries. A single Down moves from Delete to Unblock, and Enter
// selects it. sendKey returning true means a handler took the key.
TEST(PopupMenu, ArrowKeysAndEnterChooseAnEntry) {
  WidgetTester tester;
  MenuFixture f;
  f.blocked = true;  // entries: Delete, Unavailable (disabled), Unblock
  tester.pumpWidget(f.build());
  tester.tap(find::byKey(valueKey("menu")));
  tester.pump();
  // Focus starts on the first entry; Down skips the disabled one.
  EXPECT_TRUE(tester.sendKey(keys::down));
  tester.pump();
  EXPECT_TRUE(tester.sendKey(keys::enter));
  tester.pump();
  EXPECT_EQ(f.selected, std::vector<std::string>{"unblock"});
}

}  // namespace
}  // namespace toolkit::controls_test
