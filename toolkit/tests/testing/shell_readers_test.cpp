// Reading the app shell from a test: the navigator's routes, the snack-bar queue and icons.
#include "toolkit/testing/shell_readers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/controls/icons.h"
#include "toolkit/shell/shell.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A plain Text widget showing `s`.
WidgetPtr label(std::string s) {
  return make<Text>({.data = std::move(s)});
}

// A route builder showing `s` centred. The lambda keeps its own copy of the string.
std::function<WidgetPtr(BuildContext&)> showing(std::string s) {
  return [s](BuildContext&) { return make<Center>({.child = label(s)}); };
}

// Every test starts from an App whose navigator and snack-bar messenger are reachable through
// global keys, so tests can push routes and show bars directly.
class ShellReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tester.pumpWidget(make<App>({
        .navigatorKey = navigator,
        .messengerKey = messenger,
        .home = make<Scaffold>({.body = make<Center>({.child = label("home")})}),
    }));
    // Settling puts the home route fully in place before any test runs.
    tester.pumpAndSettle();
  }
  // Dereferences the key's state, which exists only after SetUp has pumped the App.
  NavigatorState& nav() { return *navigator.currentState(); }
  // One pump lets the messenger rebuild. Only the first bar goes on screen and later ones wait in
  // the queue.
  void show(WidgetPtr content) {
    messenger.currentState()->showSnackBar(make<SnackBar>({.content = std::move(content)}));
    tester.pump();
  }

  WidgetTester tester;
  GlobalKey<NavigatorState> navigator;
  GlobalKey<SnackBarMessengerState> messenger;
};

// The stack starts with the home page alone. After four pushes it lists the kinds bottom to top.
// Page routes are named by their given name, or "/" for home, and the other kinds by their kind.
TEST_F(ShellReadersTest, RoutesOfTellsEachKindInStackOrder) {
  EXPECT_THAT(routesOf(tester).kinds(), ElementsAre(RouteKind::page));
  nav().push(makePageRoute(showing("second"), "second"));
  nav().push(std::make_shared<DialogRoute>(DialogRoute::Props{.builder = showing("dialog")}));
  nav().push(std::make_shared<ModalBottomSheetRoute>(
      ModalBottomSheetRoute::Props{.builder = showing("sheet")}));
  nav().push(std::make_shared<PopupRoute>(PopupRoute::Props{.builder = showing("popup")}));
  tester.pumpAndSettle();

  const RouteStack stack = routesOf(tester);
  EXPECT_EQ(stack.count(), 5u);
  EXPECT_THAT(stack.kinds(), ElementsAre(RouteKind::page, RouteKind::page, RouteKind::dialog,
                                         RouteKind::bottomSheet, RouteKind::popup));
  EXPECT_THAT(stack.names(), ElementsAre("/", "second", "dialog", "bottom sheet", "popup"));
  // The reader's top entry is the same route object the navigator reports as its top.
  EXPECT_EQ(stack.top().route.get(), nav().top());

  // Popping the popup and the sheet leaves the dialog on top.
  nav().pop();
  nav().pop();
  tester.pumpAndSettle();
  EXPECT_EQ(routesOf(tester).top().kind, RouteKind::dialog);
}

// With no bar shown, `current` is empty and currentText gives an empty string.
TEST_F(ShellReadersTest, SnackBarsOfReadsTheMessageOnScreenAndTheQueue) {
  EXPECT_FALSE(snackBarsOf(tester).current.has_value());
  EXPECT_EQ(snackBarsOf(tester).currentText(), "");

  // The icon adds no text and the two labels are joined with a space, which gives "Saved now".
  show(make<Row>({.children = {make<Icon>({.icon = Icons::info}), label("Saved"), label("now")}}));
  show(label("Copied"));
  // The runs are concatenated, so "Sent " + "twice" reads "Sent twice".
  show(make<RichText>({.runs = {{.text = "Sent "}, {.text = "twice"}}}));
  SnackBarQueue queue = snackBarsOf(tester);
  // Content that is not plain text is read from the screen.
  EXPECT_EQ(queue.currentText(), "Saved now");
  // The reader's current entry points to the bar the messenger reports as current.
  EXPECT_EQ(queue.current->bar, messenger.currentState()->current());
  EXPECT_THAT(queue.waitingTexts(), ElementsAre("Copied", "Sent twice"));

  // Hiding the bar on screen moves the first waiting bar into its place.
  messenger.currentState()->hideCurrentSnackBar();
  tester.pump();
  queue = snackBarsOf(tester);
  EXPECT_EQ(queue.currentText(), "Copied");
  EXPECT_THAT(queue.waitingTexts(), ElementsAre("Sent twice"));
}

// A tree without the App shell makes each reader throw logic_error naming the widget it could not
// find.
TEST(ShellReadersMissingTest, ATreeWithoutTheShellIsAnError) {
  WidgetTester tester;
  tester.pumpWidget(label("bare"));
  EXPECT_THAT([&] { routesOf(tester); },
              ::testing::ThrowsMessage<std::logic_error>(HasSubstr("no Navigator")));
  EXPECT_THAT([&] { snackBarsOf(tester); },
              ::testing::ThrowsMessage<std::logic_error>(HasSubstr("no SnackBarMessenger")));
}

// byIcon matches by glyph alone: two favourites of different sizes both count. It also finds the
// back arrow the AppBar adds on a pushed page.
TEST_F(ShellReadersTest, ByIconFindsControlIconsAndTheShellsOwnGlyphs) {
  nav().push(makePageRoute([](BuildContext&) {
    return make<Scaffold>({
        .appBar = make<AppBar>({.title = label("Deep")}),
        .body = make<Row>({.children = {make<Icon>({.icon = Icons::favorite}),
                                        make<Icon>({.icon = Icons::favorite, .size = 40}),
                                        make<Icon>({.icon = Icons::send})}}),
    });
  }));
  tester.pumpAndSettle();
  EXPECT_THAT(find::byIcon(Icons::favorite), findsNWidgets(2));
  EXPECT_THAT(find::byIcon(Icons::send), findsOneWidget());
  EXPECT_THAT(find::byIcon(Icons::star), findsNothing());
  EXPECT_THAT(find::byIcon(Icons::arrowBack), findsOneWidget());
  // A finder that matches nothing still describes itself by the icon's code point.
  EXPECT_THAT(find::byIcon(Icons::star).description(), HasSubstr("U+E838"));

  // The back arrow is a working target.
  tester.tap(find::byIcon(Icons::arrowBack));
  tester.pumpAndSettle();
  // Tapping the back arrow popped the page, so only home remains.
  EXPECT_EQ(routesOf(tester).count(), 1u);
}

}  // namespace
}  // namespace toolkit
