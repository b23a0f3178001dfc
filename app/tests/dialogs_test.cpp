// The app's feedback pieces: snack-bar notices, the progress dialog and the four alert dialogs,
// driven inside the app's own themes and string tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_root.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "helpers/crash_reporting.h"
#include "localization/app_localizations.h"
#include "packages/os/preferences.h"
#include "support/backend_fixture.h"
#include "toolkit/controls/circle_avatar.h"
#include "toolkit/controls/icons.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/images/asset_bundle.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/widget_tester.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace toolkit;

// Marks the blank body of the home screen. pumpApp waits for it to exist, and home() gives its
// context as the place the dialogs open from.
const KeyPtr kHomeKey = valueKey("home");

// The app's string tables and themes around a blank first screen, under the app's keys.
class FeedbackTest : public ::testing::Test {
 protected:
  // Runs once before the whole suite. It roots the default asset bundle at the parent of the app's
  // assets directory, so string tables and themes load from files, and points shared preferences
  // at a file in a temporary directory.
  static void SetUpTestSuite() {
    AssetBundle::setDefaultBundle(
        std::make_shared<FileAssetBundle>(fs::path(ORVELLA_APP_ASSETS_DIR).parent_path()));
    // Static, so the directory outlives SetUpTestSuite and every test in the suite that reads or
    // writes preferences.
    static testing::TempDir prefsDir;
    packages::os::SharedPreferences::configure(prefsDir.path() / "prefs.json");
  }

  // Builds the app root around a blank home under the app's own navigator and messenger keys;
  // navigator() and messenger() reach their state through those keys. `dark` picks the theme only,
  // because themeMode stays light.
  void pumpApp(WidgetTester& tester, bool dark = false) {
    tester.pumpWidget(make<App>({
        .theme = dark ? MyApp::_darkTheme() : MyApp::_lightTheme(),
        .themeMode = ThemeMode::light,
        .navigatorKey = navigatorKey,
        .messengerKey = scaffoldMessengerKey,
        .home = make<Scaffold>({.body = make<SizedBox>({.key = kHomeKey})}),
        .localizationsDelegates = {std::make_shared<const _AppLocalizationsDelegate>()},
        .supportedLocales = appSupportedLocales(),
        .localeResolution = appLocaleResolution,
    }));
    // The home key need not exist after the first frame. This polls up to 200 frames of 10ms each,
    // so at most 2 seconds of test time, before the assertion below.
    for (int i = 0; i < 200 && !find::byKey(kHomeKey).exists(); ++i)
      tester.pump(10ms);
    // A failure here ends pumpApp and marks the test failed.
    ASSERT_TRUE(find::byKey(kHomeKey).exists());
  }

  // single() expects exactly one match, so this is usable only after pumpApp has shown the home
  // body.
  BuildContext& home() { return find::byKey(kHomeKey).single(); }
  NavigatorState& navigator() { return *navigatorKey.currentState(); }
  // Home alone counts 1, and each pushed page or dialog adds one. Tests compare this count to tell
  // whether a dialog or the page beneath it was removed.
  size_t routeCount() { return navigator().routes().size(); }
  SnackBarMessengerState& messenger() { return *scaffoldMessengerKey.currentState(); }

  // Pushes a plain page over the home screen, as a screen that opens dialogs would be.
  void pushPage(WidgetTester& tester) {
    (void)navigator().push(makePageRoute(
        [](BuildContext&) { return make<Scaffold>({.body = make<Text>({.data = "page"})}); }));
    // The first pump builds the pushed route. The 500ms pump lets its transition finish, so the
    // page is on top before a dialog opens.
    tester.pump();
    tester.pump(500ms);
  }
};

// --- Snack-bar notices ------------------------------------------------------------------------

TEST_F(FeedbackTest, MessagesDefaultToBlueForFiveSecondsAndQueueInOrder) {
  WidgetTester tester;
  pumpApp(tester);
  // With no options the notice takes the defaults checked below: the blue background, five seconds
  // and font size 18.
  showScaffoldMessage("first");
  showScaffoldMessage("second", {.bgcolor = kMessageErrorColor, .duration = 2s});
  // One frame lets the first notice become the messenger's current one.
  tester.pump();

  ASSERT_NE(messenger().current(), nullptr);
  const SnackBar& first = *messenger().current();
  EXPECT_EQ(first.props.backgroundColor, Color(0xFF2884DF));
  EXPECT_EQ(first.props.duration, std::chrono::seconds(5));
  EXPECT_THAT(find::text("first"), findsOneWidget());
  EXPECT_EQ(find::text("first").widget<Text>().props.style.fontSize, 18);
  // The second waits; it is neither shown alongside nor put in place of the first.
  EXPECT_THAT(find::text("second"), findsNothing());
  // The second notice sits in the messenger's queue as its one waiting entry.
  EXPECT_EQ(messenger().waitingCount(), 1u);

  // 4900ms is still inside the first notice's five seconds, so it is still shown.
  tester.pump(4900ms);
  EXPECT_THAT(find::text("first"), findsOneWidget());
  // This crosses the five-second mark, at 5100ms. The next 500ms lets the first notice leave and
  // the second take its place.
  tester.pump(200ms);
  tester.pump(500ms);
  ASSERT_NE(messenger().current(), nullptr);
  EXPECT_EQ(messenger().current()->props.backgroundColor, kMessageErrorColor);
  EXPECT_EQ(messenger().current()->props.duration, std::chrono::seconds(2));
  EXPECT_THAT(find::text("second"), findsOneWidget());
}

TEST_F(FeedbackTest, MessageBeforeTheRootIsBuiltShowsNothingAndRaisesNothing) {
  WidgetTester tester;
  tester.pumpWidget(make<Center>({.child = make<Text>({.data = "no root"})}));
  // Without an App nothing holds the messenger key, so showScaffoldMessage has no messenger to use
  // and must return quietly.
  ASSERT_EQ(scaffoldMessengerKey.currentState(), nullptr);
  EXPECT_NO_THROW(showScaffoldMessage("lost"));
  // A whole second gives a queued notice ample time to appear, had one been queued.
  tester.pump(1s);
  EXPECT_THAT(find::text("lost"), findsNothing());
}

// The crash reports written to `file`, once the first has arrived.
std::string awaitReport(WidgetTester& tester, const fs::path& file) {
  // Polls up to 100 frames of 10ms for the reporter to create the file. If the file never appears,
  // the stream fails to open, the result is empty, and the later substring check fails.
  for (int i = 0; i < 100 && !fs::exists(file); ++i)
    tester.pump(10ms);
  std::ifstream in(file);
  // Reads the whole file into one string. The extra parentheses keep the first argument from being
  // parsed as a function declaration.
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A failure the dialog logged (its headline, then the error's text) and reported with `reason`.
void expectLoggedAndReported(const DebugLogCapture& log, const std::string& headline,
                             const std::string& errorText, const std::string& report,
                             const std::string& reason) {
  const auto lines = log.lines();
  // Guards the two index reads below.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], headline);
  // The error's text only needs to appear within the second line, which may carry more around it.
  EXPECT_THAT(lines[1], ::testing::HasSubstr(errorText));
  // The reason must appear as a quoted string in the report.
  EXPECT_THAT(report, ::testing::HasSubstr("\"" + reason + "\""));
}

// --- Progress dialog --------------------------------------------------------------------------

TEST_F(FeedbackTest, ProgressDialogClosesOnTapOutsideAndBackOnlyWhenDismissible) {
  struct Case {
    bool dismissible;
    bool back;  // the back request (Escape) rather than a tap outside
  };
  // Covers every pairing of dismissibility and close gesture. Each case gets a fresh tester and
  // app, so no dialog carries over into the next.
  for (const Case c :
       {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(::testing::Message() << "dismissible " << c.dismissible << ", back " << c.back);
    WidgetTester tester;
    pumpApp(tester);
    ProgressDialog dialog(home(), c.dismissible);
    (void)dialog.show("Saving");
    // 300ms is past the 200ms show delay, so the dialog is fully up.
    tester.pump(300ms);
    ASSERT_THAT(find::text("Saving"), findsOneWidget());

    if (c.back) {
      tester.sendKey(kEscapeKeyCode);
    } else {
      // A point near the top-left corner lies outside the dialog body and lands on its barrier.
      tester.tapAt({4, 4});
    }
    tester.pump(500ms);
    EXPECT_EQ(find::text("Saving").exists(), !c.dismissible);
    // A dismissible dialog leaves only home. A blocking one stays as the second route.
    EXPECT_EQ(routeCount(), c.dismissible ? 1u : 2u);
  }
}

TEST_F(FeedbackTest, ShowCompletesWithTrueAfter200msAndTheDialogStaysOpen) {
  WidgetTester tester;
  pumpApp(tester);
  ProgressDialog dialog(home(), false);
  std::optional<bool> shown;
  (void)dialog.show("Uploading").then([&](bool ok) { shown = ok; });
  // The route is on the stack before show() returns.
  EXPECT_EQ(routeCount(), 2u);
  tester.pump(199ms);
  EXPECT_FALSE(shown.has_value());
  // The future completes at exactly 200ms: it is still pending at 199ms and true one millisecond
  // later.
  tester.pump(1ms);
  EXPECT_EQ(shown, true);
  // Five more seconds pass and the dialog stays, so nothing but hide() closes it.
  tester.pump(5s);
  EXPECT_THAT(find::text("Uploading"), findsOneWidget());

  std::optional<bool> hidden;
  (void)dialog.hide().then([&](bool ok) { hidden = ok; });
  tester.pump(500ms);
  EXPECT_EQ(hidden, true);
  EXPECT_THAT(find::text("Uploading"), findsNothing());
  // hide() removed the dialog's route and nothing else.
  EXPECT_EQ(routeCount(), 1u);
}

TEST_F(FeedbackTest, HideBeforeShowCompletesStillClosesTheDialog) {
  WidgetTester tester;
  pumpApp(tester);
  ProgressDialog dialog(home(), false);
  std::optional<bool> shown;
  (void)dialog.show("Sending").then([&](bool ok) { shown = ok; });
  (void)dialog.hide();
  tester.pump(500ms);
  EXPECT_THAT(find::text("Sending"), findsNothing());
  EXPECT_EQ(routeCount(), 1u);
  // The early hide does not turn the pending show into a failure: it still completes with true.
  EXPECT_EQ(shown, true);
}

TEST_F(FeedbackTest, HideTakesOnlyItsOwnDialogAndNothingOnceTheUserClosedIt) {
  WidgetTester tester;
  pumpApp(tester);
  // Routes are now home and page, so a hide that popped blindly would remove the page.
  pushPage(tester);
  ProgressDialog dialog(home(), true);

  // Closed by the user: a later hide must not take the page beneath.
  (void)dialog.show("Blocking");
  tester.pump(300ms);
  // The dialog is dismissible, so this barrier tap closes it and the count goes from 3 back to 2.
  tester.tapAt({4, 4});
  tester.pump(500ms);
  ASSERT_EQ(routeCount(), 2u);
  std::optional<bool> hidden;
  (void)dialog.hide().then([&](bool ok) { hidden = ok; });
  tester.pump(500ms);
  EXPECT_EQ(hidden, true);
  // A hide on a dialog that is already gone still completes with true and leaves the page in
  // place.
  EXPECT_EQ(routeCount(), 2u);
  EXPECT_THAT(find::text("page"), findsOneWidget());

  // Covered by another dialog: hide takes its own and leaves the one on top.
  (void)dialog.show("Reporting");
  tester.pump(300ms);
  (void)errorDialog(home(), "Already reported");
  tester.pump(500ms);
  (void)dialog.hide();
  tester.pump(500ms);
  EXPECT_THAT(find::text("Reporting"), findsNothing());
  EXPECT_THAT(find::text("Already reported"), findsOneWidget());
  // Home, page and the error dialog remain: the progress dialog was taken from beneath the error
  // dialog.
  EXPECT_EQ(routeCount(), 3u);
}

TEST_F(FeedbackTest, ShowWithoutANavigatorCompletesWithFalseAndIsReported) {
  WidgetTester tester;
  testing::TempDir dir;
  // The reporter sends through the engine's app-side messenger and writes reports to a file in the
  // temporary directory.
  auto reporter = std::make_shared<backend::CrashReporter>(tester.engine().messengers().appSide(),
                                                           dir.path() / "crash.jsonl");
  bindCrashReporter(reporter);
  // A bare tree with no App, so the dialog's context has no Navigator above it.
  tester.pumpWidget(make<Center>({.child = make<Text>({.data = "no navigator"})}));
  DebugLogCapture log(false);
  ProgressDialog dialog(find::text("no navigator").single(), false);
  std::optional<bool> shown;
  (void)dialog.show("Never").then([&](bool ok) { shown = ok; });
  const std::string report = awaitReport(tester, dir.path() / "crash.jsonl");
  // Unbound, so later tests do not report into this test's temporary directory.
  bindCrashReporter(nullptr);

  EXPECT_EQ(shown, false);
  // The logged error text names the missing Navigator.
  expectLoggedAndReported(log, "Exception while showing the progress dialog", "Navigator", report,
                          "progress_dialog_show");
}

// A navigator that breaks while the dialog is taken off it: hide completes with false, logs
// and reports the failure instead of throwing at the flow that hides it.
TEST_F(FeedbackTest, HideThatFailsCompletesWithFalseAndIsReported) {
  WidgetTester tester;
  testing::TempDir dir;
  auto reporter = std::make_shared<backend::CrashReporter>(tester.engine().messengers().appSide(),
                                                           dir.path() / "crash.jsonl");
  bindCrashReporter(reporter);
  bool breakOnChange = false;
  const KeyPtr innerHome = valueKey("inner home");
  pumpApp(tester);
  (void)navigator().push(makePageRoute([&](BuildContext&) -> WidgetPtr {
    return make<Navigator>({
        .initialRoute =
            [&] {
              return makePageRoute([&](BuildContext&) -> WidgetPtr {
                return make<Scaffold>({.body = make<SizedBox>({.key = innerHome})});
              });
            },
        .onChanged =
            [&] {
              if (breakOnChange) throw std::runtime_error("the stack cannot change now");
            },
    });
  }));
  tester.pump();
  tester.pump(500ms);
  // Opened from the inner home's context, so the dialog's route lies on the inner Navigator, whose
  // onChanged fails below.
  ProgressDialog dialog(find::byKey(innerHome).single(), false);
  std::optional<bool> shown;
  (void)dialog.show("Saving").then([&](bool ok) { shown = ok; });
  tester.pump(300ms);
  // show succeeded because breakOnChange was still false while the route was pushed.
  ASSERT_EQ(shown, true);

  // Capture starts only now, so the hide failure's lines are the first two the helper checks.
  DebugLogCapture log(false);
  breakOnChange = true;
  std::optional<bool> hidden;
  (void)dialog.hide().then([&](bool ok) { hidden = ok; });
  const std::string report = awaitReport(tester, dir.path() / "crash.jsonl");
  // Cleared so the inner Navigator can change again when the test tears down.
  breakOnChange = false;
  bindCrashReporter(nullptr);

  EXPECT_EQ(hidden, false);
  expectLoggedAndReported(log, "Seems there is an issue hiding dialog",
                          "the stack cannot change now", report, "progress_dialog_hide");
}

TEST_F(FeedbackTest, OnTheNavigatorKeyItOutlivesTheScreenThatMadeIt) {
  WidgetTester tester;
  // Made before any app is shown: the key is looked up only when the dialog opens.
  ProgressDialog early(navigatorKey, false);
  std::optional<bool> shown;
  tester.pumpWidget(make<Center>({.child = make<Text>({.data = "no app"})}));
  (void)early.show("Too early").then([&](bool ok) { shown = ok; });
  tester.pump(300ms);
  // No App holds the key yet, so show completes with false.
  EXPECT_EQ(shown, false);
  (void)tester.takeErrors();

  pumpApp(tester);
  pushPage(tester);
  // Built on the key, so it does not depend on the page's context, which is gone by the time it
  // opens.
  ProgressDialog dialog(navigatorKey, false);
  // The page that started the flow goes away; the dialog still opens and closes over the app.
  navigator().pop();
  tester.pump(500ms);
  shown.reset();
  (void)dialog.show("Reporting").then([&](bool ok) { shown = ok; });
  tester.pump(300ms);
  EXPECT_EQ(shown, true);
  EXPECT_THAT(find::text("Reporting"), findsOneWidget());
  // Home plus the dialog: the popped page no longer counts.
  EXPECT_EQ(routeCount(), 2u);
  (void)dialog.hide();
  tester.pump(500ms);
  EXPECT_THAT(find::text("Reporting"), findsNothing());
  EXPECT_EQ(routeCount(), 1u);
}

// --- Alert dialogs ----------------------------------------------------------------------------

TEST_F(FeedbackTest, EachDialogShowsItsIconTitleAndButtons) {
  struct Case {
    const char* name;
    std::function<void(BuildContext&)> open;
    IconData glyph;  // of the default icon; {} when the caller gave one
    Color circle;
    std::string title;
    bool negative;  // a "CANCEL" button
    std::string positive;
  };
  // One empty callable serves wherever a case needs an action to exist.
  const auto noop = [] {};
  const Case cases[] = {
      {"confirm", [](BuildContext& c) { confirmDialog(c, "Delete it?", nullptr, std::nullopt); },
       Icons::helpOutline, kConfirmIconColor, "Are you sure?", false, "OK"},
      {"confirm with negative",
       [&](BuildContext& c) {
         // A negative action brings in the "CANCEL" button. The title option replaces the default
         // title.
         confirmDialog(c, "Delete it?", noop, "DELETE", {.negativeAction = noop, .title = "Sure?"});
       },
       Icons::helpOutline, kConfirmIconColor, "Sure?", true, "DELETE"},
      {"error", [](BuildContext& c) { errorDialog(c, "It failed"); }, Icons::close, kErrorIconColor,
       "Error", false, "OK"},
      {"error with options",
       [&](BuildContext& c) {
         errorDialog(c, "It failed",
                     {.negativeAction = noop, .positiveText = "RETRY", .title = "Oops"});
       },
       Icons::close, kErrorIconColor, "Oops", true, "RETRY"},
      {"success", [](BuildContext& c) { successDialog(c, "Saved"); }, Icons::check,
       kSuccessIconColor, "Success", false, "OK"},
      {"info", [](BuildContext& c) { infoDialog(c, "Note this"); }, Icons::infoOutline,
       kInfoIconColor, "Information", false, "OK"},
      // A negative text alone makes no button.
      {"info with negative text only",
       [](BuildContext& c) { infoDialog(c, "Note this", {.negativeText = "LATER"}); },
       Icons::infoOutline, kInfoIconColor, "Information", false, "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetTester tester;
    pumpApp(tester);
    c.open(home());
    tester.pump(500ms);
    // Finds the CircleAvatar that wraps the default glyph, so the circle's colour can be checked.
    auto avatar =
        find::ancestor({.of = find::byIcon(c.glyph), .matching = find::byType<CircleAvatar>()});
    ASSERT_THAT(avatar, findsOneWidget());
    EXPECT_EQ(avatar.widget<CircleAvatar>().props.backgroundColor, c.circle);
    EXPECT_THAT(find::text(c.title), findsOneWidget());
    EXPECT_EQ(find::text(c.title).widget<Text>().props.style.fontSize, 22);
    EXPECT_EQ(find::text("CANCEL").exists(), c.negative);
    // No case here pairs a negative text with an action, so "LATER" never shows.
    EXPECT_THAT(find::text("LATER"), findsNothing());
    EXPECT_THAT(find::text(c.positive), findsOneWidget());
  }
}

TEST_F(FeedbackTest, InfoDialogShowsTheCallersIconInPlaceOfItsOwn) {
  WidgetTester tester;
  pumpApp(tester);
  // The caller's avatar stands in for the default icon. With a negative action, the negative text
  // labels the button.
  infoDialog(home(), "Gift received",
             {.icon = make<CircleAvatar>({.child = make<Icon>({.icon = Icons::cardGiftcard})}),
              .negativeAction = [] {},
              .negativeText = "LATER"});
  tester.pump(500ms);
  EXPECT_THAT(find::byIcon(Icons::cardGiftcard), findsOneWidget());
  EXPECT_THAT(find::byIcon(Icons::infoOutline), findsNothing());
  EXPECT_THAT(find::text("LATER"), findsOneWidget());
}

TEST_F(FeedbackTest, OkWithoutAnActionClosesOnlyTheDialog) {
  WidgetTester tester;
  pumpApp(tester);
  pushPage(tester);
  successDialog(home(), "Saved");
  tester.pump(500ms);
  // Home, page and dialog.
  ASSERT_EQ(routeCount(), 3u);
  tester.tap(find::text("OK"));
  tester.pump(500ms);
  EXPECT_THAT(find::text("Saved"), findsNothing());
  // "OK" with no action pops the dialog alone and leaves the page on top.
  EXPECT_EQ(routeCount(), 2u);
  EXPECT_THAT(find::text("page"), findsOneWidget());
}

TEST_F(FeedbackTest, ButtonsWithActionsRunThemAndLeaveTheDialogToThem) {
  WidgetTester tester;
  pumpApp(tester);
  int positives = 0, negatives = 0;
  RouteHandle handle;
  handle = confirmDialog(home(), "Block this user?", [&] { ++positives; }, "BLOCK",
                         {.negativeAction = [&] { ++negatives; }});
  tester.pump(500ms);

  tester.tap(find::text("BLOCK"));
  tester.pump(500ms);
  tester.tap(find::text("CANCEL"));
  tester.pump(500ms);
  // Each tap ran its action exactly once, and neither tap closed the dialog.
  EXPECT_EQ(positives, 1);
  EXPECT_EQ(negatives, 1);
  EXPECT_THAT(find::text("Block this user?"), findsOneWidget());

  // The returned handle is how an action closes the dialog it belongs to.
  EXPECT_TRUE(handle.remove());
  tester.pump(500ms);
  EXPECT_THAT(find::text("Block this user?"), findsNothing());
  EXPECT_EQ(routeCount(), 1u);
}

TEST_F(FeedbackTest, ATapOutsideClosesAnAlertDialog) {
  WidgetTester tester;
  pumpApp(tester);
  // Giving a positive action does not stop a barrier tap from closing the dialog.
  errorDialog(home(), "It failed", {.positiveAction = [] {}});
  tester.pump(500ms);
  tester.tapAt({4, 4});
  tester.pump(500ms);
  EXPECT_THAT(find::text("It failed"), findsNothing());
  EXPECT_EQ(routeCount(), 1u);
}

}  // namespace
}  // namespace app
