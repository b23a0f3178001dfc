// The navigator's stack, results, modal routes and route handles, driven as a user would.
#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace toolkit {
namespace {

using namespace shell_test;
using ::testing::ElementsAre;

class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With a null home the fixture's app shows the page named "/" whose body reads "Home body".
    tester.pumpWidget(shell.app(nullptr));
    tester.pumpAndSettle();
  }
  WidgetTester tester;
  ShellApp shell;
};

TEST_F(NavigatorTest, PushShowsThePageAndPopHandsTheResultBack) {
  // The template argument types the result. The future completes only once the route is popped and
  // frames are pumped.
  auto pushed = shell.nav().push<std::string>(pageRoute("Second"));
  std::optional<std::string> result;
  bool done = false;
  pushed.result.then([&](std::optional<std::string> r) {
    result = r;
    done = true;
  });
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("Second body"), findsOneWidget());
  // The page below is kept but no longer shown or hit.
  EXPECT_THAT(find::text("Home body"), findsOneWidget());
  EXPECT_TRUE(tester.engine().hitTest(find::text("Second body").center()).size() > 0);

  // pop returns true when a route was actually removed. The value reaches the result callback only
  // after pumping.
  EXPECT_TRUE(shell.nav().pop(std::string("picked")));
  tester.pumpAndSettle();
  EXPECT_TRUE(done);
  EXPECT_EQ(result, "picked");
  EXPECT_THAT(find::text("Second body"), findsNothing());
  EXPECT_THAT(shell.routeNames(), ElementsAre("/"));
}

TEST_F(NavigatorTest, ResultIsEmptyWithoutOneAndAnErrorForAnotherType) {
  // B is popped with a string while it expects int, so its result fails with a typeError. A is
  // popped with no value, so its result is nullopt, overwriting the starting 7.
  auto a = shell.nav().push<int>(pageRoute("A"));
  auto b = shell.nav().push<int>(pageRoute("B"));
  tester.pumpAndSettle();
  std::optional<int> aResult = 7;
  bool bFailed = false;
  a.result.then([&](std::optional<int> r) { aResult = r; });
  b.result.catchError([&](std::exception_ptr e) {
    bFailed = errorKindOf(e) == ErrorKind::typeError;
    // Handing back an empty optional turns the failure into an ordinary value.
    return std::optional<int>();
  });
  shell.nav().pop(std::string("not an int"));
  shell.nav().pop();
  tester.pumpAndSettle();
  EXPECT_TRUE(bFailed);
  EXPECT_EQ(aResult, std::nullopt);
}

TEST_F(NavigatorTest, TheLastRouteIsNeverPopped) {
  EXPECT_FALSE(shell.nav().canPop());
  EXPECT_FALSE(shell.nav().pop());
  EXPECT_FALSE(shell.nav().maybePop());
  // routes::none() never matches and so would pop everything, yet the first route stays.
  shell.nav().popUntil(routes::none());
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("Home body"), findsOneWidget());
}

TEST_F(NavigatorTest, PushingTheSameRouteTwiceIsRefused) {
  auto r = pageRoute("Once");
  shell.nav().push(r);
  // Pushing a route object already on the stack throws, leaving the first push in place.
  EXPECT_THROW(shell.nav().push(r), std::logic_error);
  tester.pumpAndSettle();
}

struct DismissCase {
  const char* name;
  bool dismissible;
  bool byBarrier;  // else the back request (Escape)
};

class DialogDismissTest : public NavigatorTest,
                          public ::testing::WithParamInterface<DismissCase> {};

// Each case either taps at (4,4), outside the dialog's card, or sends Escape. A dismissible dialog
// closes either way, and a non-dismissible one survives both.
TEST_P(DialogDismissTest, BarrierTapAndBackRequestFollowTheFlag) {
  const DismissCase c = GetParam();
  auto dialog = showDialog(shell.navigator,
                           {.builder = dialogWith("Wait"), .barrierDismissible = c.dismissible});
  tester.pumpAndSettle();
  ASSERT_THAT(find::text("Wait"), findsOneWidget());

  if (c.byBarrier) {
    tester.tapAt({4, 4});  // outside the dialog's card
  } else {
    tester.sendKey(kEscapeKeyCode);
  }
  tester.pumpAndSettle();

  EXPECT_EQ(dialog.route.isPresent(), !c.dismissible);
  EXPECT_EQ(find::text("Wait").count(), c.dismissible ? 0 : 1);
  // A tap inside the dialog never closes it.
  if (!c.dismissible) {
    tester.tap(find::text("Wait content"));
    tester.pumpAndSettle();
    EXPECT_TRUE(dialog.route.isPresent());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogDismissTest,
                         ::testing::Values(DismissCase{"DismissibleByBarrier", true, true},
                                           DismissCase{"DismissibleByBack", true, false},
                                           DismissCase{"NotDismissibleByBarrier", false, true},
                                           DismissCase{"NotDismissibleByBack", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigatorTest, BarrierBlocksThePageBelow) {
  int taps = 0;
  // A full-screen opaque tap target on the page. The first tap at (4,4) reaches it, but once a
  // dialog is up the barrier takes the same tap, even though the dialog does not close.
  shell.nav().push(makePageRoute(
      [&taps](BuildContext&) {
        return make<GestureDetector>({.onTap = [&taps] { ++taps; },
                                      .behavior = HitTestBehavior::opaque,
                                      .child = SizedBox::expand()});
      },
      "tappable"));
  tester.pumpAndSettle();
  tester.tapAt({4, 4});
  EXPECT_EQ(taps, 1);
  showDialog(shell.navigator, {.builder = dialogWith("Over"), .barrierDismissible = false});
  tester.pumpAndSettle();
  tester.tapAt({4, 4});
  tester.pumpAndSettle();
  EXPECT_EQ(taps, 1);
}

TEST_F(NavigatorTest, PushAndRemoveUntilLeavesOnlyTheNewRoute) {
  shell.nav().push(pageRoute("Second"));
  tester.pumpAndSettle();
  auto dialog = showDialog(shell.navigator, {.builder = dialogWith("Dialog")});
  auto sheet = showModalBottomSheet(shell.navigator,
                                    {.builder = [](BuildContext&) { return label("Sheet"); }});
  tester.pumpAndSettle();
  bool dialogClosed = false;
  dialog.result.then([&](auto) { dialogClosed = true; });
  // The stack is home, "Second", the dialog and the sheet, which makes four routes.
  ASSERT_EQ(shell.nav().routes().size(), 4u);

  // Removing every route below the new one also closes the dialog, completing its result, and the
  // sheet's handle reports it gone.
  shell.nav().pushAndRemoveUntil(pageRoute("Fresh"), routes::none());
  tester.pumpAndSettle();

  EXPECT_THAT(shell.routeNames(), ElementsAre("Fresh"));
  EXPECT_TRUE(dialogClosed);
  EXPECT_FALSE(sheet.route.isPresent());
  for (const char* gone : {"Home body", "Second body", "Dialog", "Sheet"})
    EXPECT_THAT(find::text(gone), findsNothing()) << gone;
  // The new first route has nothing to go back to.
  EXPECT_THAT(find::byType<BackButton>(), findsNothing());
}

TEST_F(NavigatorTest, PopUntilFirstGoesBackToTheFirstScreen) {
  shell.nav().push(pageRoute("A"));
  shell.nav().push(pageRoute("B"));
  showDialog(shell.navigator, {.builder = dialogWith("D")});
  tester.pumpAndSettle();
  shell.nav().popUntil(routes::isFirst());
  tester.pumpAndSettle();
  EXPECT_THAT(shell.routeNames(), ElementsAre("/"));
  EXPECT_THAT(find::text("Home body"), findsOneWidget());
}

TEST_F(NavigatorTest, RouteHandleRemovesOnlyItsOwnRoute) {
  shell.nav().push(pageRoute("Below"));
  tester.pumpAndSettle();
  auto progress = showDialog(shell.navigator, {.builder = dialogWith("Working")});
  tester.pumpAndSettle();

  // The user closes the dialog first; the opener's later close must not touch "Below".
  tester.tapAt({4, 4});
  tester.pumpAndSettle();
  EXPECT_FALSE(progress.route.isPresent());
  EXPECT_FALSE(progress.route.remove());
  tester.pumpAndSettle();
  EXPECT_THAT(shell.routeNames(), ElementsAre("/", "Below"));
  EXPECT_THAT(find::text("Below body"), findsOneWidget());
}

TEST_F(NavigatorTest, RouteHandleRemovesItsRouteFromUnderOthers) {
  auto first = showDialog<bool>(shell.navigator, {.builder = dialogWith("First")});
  showDialog(shell.navigator, {.builder = dialogWith("Second")});
  tester.pumpAndSettle();
  std::optional<bool> result;
  first.result.then([&](std::optional<bool> r) { result = r; });

  // remove on a route under another dialog completes its result with the given true. The top
  // dialog stays, leaving home plus "Second", two routes.
  EXPECT_TRUE(first.route.remove(true));
  tester.pumpAndSettle();
  EXPECT_EQ(result, true);
  EXPECT_THAT(find::text("First"), findsNothing());
  EXPECT_THAT(find::text("Second"), findsOneWidget());
  EXPECT_EQ(shell.nav().routes().size(), 2u);
}

TEST_F(NavigatorTest, AppBarBackButtonShowsOnPushedPagesAndSendsTheBackRequest) {
  EXPECT_THAT(find::byType<BackButton>(), findsNothing());
  shell.nav().push(pageRoute("Pushed"));
  tester.pumpAndSettle();
  ASSERT_THAT(find::byType<BackButton>(), findsOneWidget());
  tester.tap(find::byType<BackButton>());
  tester.pumpAndSettle();
  EXPECT_THAT(shell.routeNames(), ElementsAre("/"));

  // A page built with false shows no back button, as the check below confirms.
  shell.nav().push(makePageRoute([](BuildContext&) { return page("NoBack", false); }));
  tester.pumpAndSettle();
  EXPECT_THAT(find::byType<BackButton>(), findsNothing());
}

TEST_F(NavigatorTest, PopScopeRefusesTheBackRequestButNotAnExplicitPop) {
  int refused = 0;
  shell.nav().push(makePageRoute([&refused](BuildContext&) {
    return make<PopScope>(
        {.canPop = false, .onPopRefused = [&refused] { ++refused; }, .child = page("Guarded")});
  }));
  // With canPop false, both Escape and the back button are refused and counted, making 2. An
  // explicit pop still removes the page.
  tester.pumpAndSettle();
  tester.sendKey(kEscapeKeyCode);
  tester.tap(find::byType<BackButton>());
  tester.pumpAndSettle();
  EXPECT_EQ(refused, 2);
  EXPECT_THAT(find::text("Guarded body"), findsOneWidget());
  EXPECT_TRUE(shell.nav().pop());
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("Guarded body"), findsNothing());
}

TEST_F(NavigatorTest, BottomSheetSitsAtTheBottomAndClosesOnBarrierTap) {
  auto sheet = showModalBottomSheet<std::string>(
      shell.navigator,
      {.builder =
           [](BuildContext&) { return make<SizedBox>({.height = 100, .child = label("Pick")}); },
       .backgroundColor = colors::transparent});
  tester.pumpAndSettle();
  const Rect r = find::text("Pick").rect();
  // On the 600-high surface the 100-high sheet's top sits at 500, within one pixel.
  EXPECT_NEAR(r.top, 600 - 100, 1.0);
  // A tap at (400,50) lands on the barrier above the sheet, which closes it.
  tester.tapAt({400, 50});
  tester.pumpAndSettle();
  EXPECT_FALSE(sheet.route.isPresent());
}

TEST_F(NavigatorTest, PopupHandsItsValueBackAndClosesOnAnOutsideTap) {
  auto menu = [&] {
    return shell.nav().push<int>(
        std::make_shared<PopupRoute>(PopupRoute::Props{.builder = [](BuildContext& context) {
          // The navigator is taken from the popup's own context, and the entry's tap pops it with
          // 3.
          NavigatorState* nav = &Navigator::of(context);
          return make<Align>({
              .alignment = Alignment::topRight(),
              .child = make<GestureDetector>(
                  {.onTap = [nav] { nav->pop(3); }, .child = label("Third entry")}),
          });
        }}));
  };
  std::vector<std::optional<int>> results;
  menu().result.then([&](std::optional<int> v) { results.push_back(v); });
  tester.pumpAndSettle();
  // The page below stays on view under a popup.
  EXPECT_THAT(find::text("Home body"), findsOneWidget());
  tester.tap(find::text("Third entry"));
  tester.pumpAndSettle();
  menu().result.then([&](std::optional<int> v) { results.push_back(v); });
  tester.pumpAndSettle();
  // A tap at (4,590) is away from the top-right entry and closes the popup without a value, so the
  // second result is nullopt.
  tester.tapAt({4, 590});
  tester.pumpAndSettle();
  EXPECT_EQ(results, (std::vector<std::optional<int>>{3, std::nullopt}));
  EXPECT_THAT(shell.routeNames(), ElementsAre("/"));
}

TEST_F(NavigatorTest, AwaitingARouteInACoroutine) {
  std::optional<int> got;
  auto flow = [&]() -> Future<void> {
    auto pushed = shell.nav().push<int>(pageRoute("Ask"));
    // The coroutine stays suspended here until the route is popped; pop(42) then resumes it with
    // 42.
    got = co_await pushed.result;
  };
  flow();
  tester.pumpAndSettle();
  shell.nav().pop(42);
  tester.pumpAndSettle();
  EXPECT_EQ(got, 42);
}

}  // namespace
}  // namespace toolkit
