// Keyboard focus across routes: a route on top takes the keys from the one below, Tab stays
// inside it, focus goes back when it leaves, and Escape still reaches the back request.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "toolkit/input/focus.h"
#include "toolkit/input/keys.h"
#include "toolkit/input/text_field.h"
#include "toolkit/widgets/widgets/flex.h"

namespace toolkit {
namespace {

using namespace shell_test;

// A focusable spot that writes the text it receives into `log`, prefixed with its name.
WidgetPtr typingTarget(const std::string& name, const FocusNodePtr& node, std::string* log,
                       bool autofocus = false) {
  return make<Focus>({
      .focusNode = node,
      .autofocus = autofocus,
      .onTextInput =
          [name, log](const std::string& text) {
            *log += name + ":" + text + " ";
            return true;
          },
      .child = label(name),
  });
}

struct PushedKind {
  const char* name;
  std::function<RoutePtr(std::function<WidgetPtr(BuildContext&)>)> make;
  friend void PrintTo(const PushedKind& k, std::ostream* out) { *out << k.name; }
};

class RouteFocusTest : public ::testing::TestWithParam<PushedKind> {
 protected:
  void SetUp() override {
    tester.pumpWidget(shell.app(make<Scaffold>(
        {.body = make<Center>({.child = typingTarget("page", pageNode, &log, true)})})));
    tester.pumpAndSettle();
    ASSERT_TRUE(pageNode->hasPrimaryFocus());
  }
  void type(const std::string& text) {
    tester.engine().sendText(text);
    tester.pump();
  }

  WidgetTester tester;
  ShellApp shell;
  FocusNodePtr pageNode = makeFocusNode({.debugLabel = "page"});
  std::string log;
};

TEST_P(RouteFocusTest, TheRouteOnTopTakesTheKeysAndGivesThemBackWhenItLeaves) {
  auto first = makeFocusNode();
  auto second = makeFocusNode();
  auto route = GetParam().make([&](BuildContext&) -> WidgetPtr {
    return make<Center>({.child = make<Column>({.children = {
                                                    typingTarget("first", first, &log),
                                                    typingTarget("second", second, &log),
                                                }})});
  });
  RouteHandle handle = shell.nav().push(route).route;
  tester.pumpAndSettle();

  type("lost");
  EXPECT_EQ(log, "") << "text reached the page under the " << GetParam().name;
  EXPECT_FALSE(pageNode->hasFocus());

  // Tab cycles through the route's own targets only.
  std::vector<std::string> visited;
  for (int i = 0; i < 3; ++i) {
    tester.sendKey(keys::tab);
    tester.pump();
    visited.push_back(first->hasPrimaryFocus()    ? "first"
                      : second->hasPrimaryFocus() ? "second"
                      : pageNode->hasFocus()      ? "page"
                                                  : "nowhere");
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"first", "second", "first"}));
  type("x");
  EXPECT_EQ(log, "first:x ");

  handle.remove();
  tester.pumpAndSettle();
  EXPECT_TRUE(pageNode->hasPrimaryFocus());
  type("back");
  EXPECT_EQ(log, "first:x page:back ");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RouteFocusTest,
    ::testing::Values(
        PushedKind{"page", [](auto builder) { return makePageRoute(std::move(builder), "page"); }},
        PushedKind{"dialog",
                   [](auto builder) {
                     return std::make_shared<DialogRoute>(
                         DialogRoute::Props{.builder = std::move(builder)});
                   }},
        PushedKind{"sheet",
                   [](auto builder) {
                     return std::make_shared<ModalBottomSheetRoute>(
                         ModalBottomSheetRoute::Props{.builder = std::move(builder)});
                   }},
        PushedKind{"popup",
                   [](auto builder) {
                     return std::make_shared<PopupRoute>(
                         PopupRoute::Props{.builder = std::move(builder)});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A text field in a dialog edits with the keys it knows and lets Escape through to the back
// request, which a non-dismissible dialog refuses.
class DialogFieldEscapeTest : public ::testing::TestWithParam<bool> {};

TEST_P(DialogFieldEscapeTest, EscapeFromAFocusedFieldFollowsTheDialogsDismissibility) {
  const bool dismissible = GetParam();
  WidgetTester tester;
  ShellApp shell;
  tester.pumpWidget(shell.app(nullptr));
  tester.pumpAndSettle();
  auto controller = std::make_shared<TextEditingController>();
  shell.nav().push(std::make_shared<DialogRoute>(DialogRoute::Props{
      .builder =
          [controller](BuildContext&) {
            return make<Center>(
                {.child = make<SizedBox>({
                     .width = 300,
                     .child = make<TextField>({.controller = controller, .autofocus = true}),
                 })});
          },
      .barrierDismissible = dismissible,
  }));
  tester.pumpAndSettle();
  tester.engine().sendText("draft");
  tester.pump();
  ASSERT_EQ(controller->text(), "draft");

  tester.sendKey(keys::escape);
  tester.pumpAndSettle();
  EXPECT_EQ(shell.nav().routes().size(), dismissible ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Dismissible, DialogFieldEscapeTest, ::testing::Bool());

// A page pushed over a page with a focused field, then a dialog over both: each removal hands
// focus back one level, to the node that held it before.
TEST(RouteFocusStackTest, FocusReturnsLevelByLevel) {
  WidgetTester tester;
  ShellApp shell;
  std::string log;
  auto home = makeFocusNode();
  auto second = makeFocusNode();
  tester.pumpWidget(shell.app(typingTarget("home", home, &log, true)));
  tester.pumpAndSettle();
  shell.nav().push(
      makePageRoute([&](BuildContext&) { return typingTarget("second", second, &log, true); }));
  tester.pumpAndSettle();
  ASSERT_TRUE(second->hasPrimaryFocus());
  shell.nav().push(std::make_shared<DialogRoute>(DialogRoute::Props{.builder = dialogWith("hi")}));
  tester.pumpAndSettle();
  EXPECT_EQ(FocusManager::maybeInstance()->primaryFocus(), nullptr);

  shell.nav().pop();
  tester.pumpAndSettle();
  EXPECT_TRUE(second->hasPrimaryFocus());
  shell.nav().pop();
  tester.pumpAndSettle();
  EXPECT_TRUE(home->hasPrimaryFocus());
}

}  // namespace
}  // namespace toolkit
