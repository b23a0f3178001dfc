// Focus: Tab traversal, activation from the keyboard, programmatic focus, scopes, and Escape
// reaching the navigator when nothing focused takes it.
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "toolkit/shell/dialogs.h"

namespace toolkit {
namespace {

using namespace input_test;

// A focusable box standing in for a button.
WidgetPtr button(const std::string& name, std::vector<std::string>& log, bool enabled = true,
                 FocusNodePtr node = nullptr) {
  // Makes a Focusable keyed by name whose onActivate appends name to log. log is captured by
  // reference, so it must outlive the widget; the fixture's activated member does. Passing a node
  // lets focusedLabel() later find this control by name.
  return make<Focusable>({
      .key = valueKey(name),
      .focusNode = std::move(node),
      .enabled = enabled,
      .onActivate = [&log, name] { log.push_back(name); },
      .child = make<SizedBox>({.height = 20, .child = make<Text>({.data = name})}),
  });
}

// Each test builds a tree through tester and fixture, then reads focus back by name. node() hands
// out one FocusNode per name, and focusedLabel() maps the manager's primary focus back to that
// name.
class FocusTest : public ::testing::Test {
 protected:
  // Dereferences maybeInstance() without a check, so it is only valid once a FocusManager exists.
  // The tests call it only after pumping a widget.
  FocusManager& manager() { return *FocusManager::maybeInstance(); }
  // Matches raw pointers against the nodes owned by the nodes map. A node made elsewhere, such as
  // a field's own node, reads as "other".
  std::string focusedLabel() {
    FocusNode* n = manager().primaryFocus();
    // An empty focus reads as "none", kept apart from "other" so a test can tell no focus from an
    // unnamed node.
    if (!n) return "none";
    // Names come from the Focusable's key text shown inside it.
    for (const auto& [name, node] : nodes) {
      if (node.get() == n) return name;
    }
    return "other";
  }
  // Creates the node on first use and returns the same shared pointer on every later call. This
  // lets a test request focus on a node before or after the widget that uses it is built. The map
  // keeps each node alive for the whole test.
  FocusNodePtr node(const std::string& name) {
    auto& n = nodes[name];
    if (!n) n = makeFocusNode({.debugLabel = name});
    return n;
  }

  WidgetTester tester;
  InputApp fixture;
  std::vector<std::string> activated;
  // Holds every named node for the fixture's lifetime, keyed by the names passed to button() and
  // node().
  std::map<std::string, FocusNodePtr> nodes;
};

// Four Tabs from no focus: a, then b is skipped because it is disabled, then c, the field, and the
// fourth Tab wraps to a. Shift+Tab from a wraps backward to the field, and once more reaches c.
TEST_F(FocusTest, TabAndShiftTabWalkInTreeOrderSkippingDisabledAndWrap) {
  tester.pumpWidget(fixture.app({
      button("a", activated, true, node("a")),
      button("b", activated, false, node("b")),
      button("c", activated, true, node("c")),
      make<TextField>({.focusNode = node("field")}),
  }));
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    press(tester, keys::tab);
    seen.push_back(focusedLabel());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c", "field", "a"}));
  press(tester, keys::tab, kShift);
  EXPECT_EQ(focusedLabel(), "field");
  press(tester, keys::tab, kShift);
  EXPECT_EQ(focusedLabel(), "c");
}

// Enter with nothing focused fires nothing. Once a has focus, Enter and Space each fire it once,
// which gives two entries. A disabled control's focus request leaves focus where it was.
TEST_F(FocusTest, EnterAndSpaceActivateOnlyTheFocusedEnabledControl) {
  tester.pumpWidget(fixture.app({
      button("a", activated, true, node("a")),
      button("off", activated, false, node("off")),
  }));
  press(tester, keys::enter);
  EXPECT_TRUE(activated.empty());  // nothing focused yet
  node("a")->requestFocus();
  press(tester, keys::enter);
  press(tester, keys::space);
  EXPECT_EQ(activated, (std::vector<std::string>{"a", "a"}));
  node("off")->requestFocus();  // refused: disabled
  EXPECT_EQ(focusedLabel(), "a");
  // Key repeat of a held Enter does not fire again.
  tester.sendKeyEvent({.kind = KeyEventKind::repeat, .keyCode = keys::enter});
  EXPECT_EQ(activated.size(), 2u);
}

// Pumps the same Focusable type at the root twice, so the second pump updates it with enabled
// turned off while it holds focus. Primary focus must then clear, and the focus-change callback
// must report leaving exactly once.
TEST_F(FocusTest, DisablingAFocusedControlGivesFocusUp) {
  std::vector<std::string> changes;
  // Without an app around it, so that the new widget reaches the element in place.
  auto build = [&](bool enabled) {
    return make<Focusable>({
        .focusNode = node("a"),
        .enabled = enabled,
        .onFocusChange = [&](bool f) { changes.push_back(f ? "in" : "out"); },
        .child = make<SizedBox>({.height = 10}),
    });
  };
  tester.pumpWidget(build(true));
  node("a")->requestFocus();
  // Only enabled differs between the two builds; the node and the callback are the same.
  tester.pumpWidget(build(false));
  EXPECT_EQ(manager().primaryFocus(), nullptr);
  EXPECT_EQ(changes, (std::vector<std::string>{"in", "out"}));
}

// Focus is requested while no widget uses the node. The request must take effect when the
// TextField mounts with that node, so typed text reaches the controller. After unfocus, typing
// must no longer reach it, so the text stays "hi".
TEST_F(FocusTest, RequestBeforeMountIsHonouredWhenTheFieldAppears) {
  auto controller = std::make_shared<TextEditingController>();
  node("late")->requestFocus();
  tester.pumpWidget(
      fixture.app({make<TextField>({.controller = controller, .focusNode = node("late")})}));
  EXPECT_TRUE(node("late")->hasPrimaryFocus());
  typeText(tester, "hi");
  EXPECT_EQ(controller->text(), "hi");
  node("late")->unfocus();
  typeText(tester, "!");
  EXPECT_EQ(controller->text(), "hi");
}

// Focus starts on in2, the last node inside the scope. Tab wraps to in1 instead of leaving for
// "outside", and Shift+Tab from in1 wraps back to in2.
TEST_F(FocusTest, ScopeKeepsTraversalInside) {
  tester.pumpWidget(fixture.app({
      button("outside", activated, true, node("outside")),
      make<FocusScope>({.child = make<Column>({.children =
                                                   {
                                                       button("in1", activated, true, node("in1")),
                                                       button("in2", activated, true, node("in2")),
                                                   }})}),
  }));
  node("in2")->requestFocus();
  press(tester, keys::tab);
  EXPECT_EQ(focusedLabel(), "in1");
  press(tester, keys::tab, kShift);
  EXPECT_EQ(focusedLabel(), "in2");
}

// The page field holds focus when a route with an autofocus scope is pushed. Primary focus then
// reads "none", and typed text no longer reaches the page field. The first Tab enters the dialog
// at ok, and two more go to cancel and back to ok without leaving the scope.
TEST_F(FocusTest, AutofocusScopeTakesKeysAwayFromThePageBelow) {
  auto controller = std::make_shared<TextEditingController>();
  tester.pumpWidget(fixture.app({
      make<TextField>({.controller = controller, .focusNode = node("page")}),
      button("page button", activated, true, node("page button")),
  }));
  node("page")->requestFocus();
  // A dialog's content arrives in its own scope.
  fixture.navigator.currentState()->push(makePageRoute(
      [this](BuildContext&) -> WidgetPtr {
        return make<FocusScope>(
            {.autofocus = true,
             .child = make<Column>({.children = {
                                        button("ok", activated, true, node("ok")),
                                        button("cancel", activated, true, node("cancel")),
                                    }})});
      },
      "dialog"));
  // Lets the route transition finish before focus is checked.
  tester.pumpAndSettle();
  EXPECT_EQ(focusedLabel(), "none");
  typeText(tester, "x");
  EXPECT_EQ(controller->text(), "");
  press(tester, keys::tab);
  EXPECT_EQ(focusedLabel(), "ok");
  press(tester, keys::tab);
  press(tester, keys::tab);
  EXPECT_EQ(focusedLabel(), "ok");
  // Closing the dialog gives the field its focus back.
  fixture.navigator.currentState()->pop();
  tester.pumpAndSettle();
  EXPECT_EQ(focusedLabel(), "page");
  typeText(tester, "y");
  EXPECT_EQ(controller->text(), "y");
}

// A pushed route whose field autofocuses holds focus, with two routes on the stack. Escape pressed
// in that field must pop the route, leaving one.
TEST_F(FocusTest, EscapeInAFocusedFieldIsTheBackRequest) {
  tester.pumpWidget(fixture.app({make<SizedBox>({})}));
  fixture.navigator.currentState()->push(makePageRoute(
      [this](BuildContext&) -> WidgetPtr {
        return make<Scaffold>(
            {.body = make<TextField>({.focusNode = node("field"), .autofocus = true})});
      },
      "second"));
  tester.pumpAndSettle();
  EXPECT_TRUE(node("field")->hasPrimaryFocus());
  EXPECT_EQ(fixture.navigator.currentState()->routes().size(), 2u);
  press(tester, keys::escape);
  tester.pumpAndSettle();
  EXPECT_EQ(fixture.navigator.currentState()->routes().size(), 1u);
  // The field left with its route, and took its focus along.
  EXPECT_EQ(manager().primaryFocus(), nullptr);
}

// Focusing inner gives outer focus through its descendant, but not primary focus. The outer
// listener gets "in" once on that request and "out" once when manager().unfocus() clears focus.
TEST_F(FocusTest, FocusChangesReachListenersOfTheNodeAndItsAncestors) {
  std::vector<std::string> log;
  tester.pumpWidget(fixture.app({make<Focus>({
      .focusNode = node("outer"),
      .onFocusChange = [&](bool f) { log.push_back(std::string("outer ") + (f ? "in" : "out")); },
      .child = button("inner", activated, true, node("inner")),
  })}));
  node("inner")->requestFocus();
  EXPECT_TRUE(node("outer")->hasFocus());
  EXPECT_FALSE(node("outer")->hasPrimaryFocus());
  manager().unfocus();
  EXPECT_EQ(log, (std::vector<std::string>{"outer in", "outer out"}));
}

}  // namespace
}  // namespace toolkit
