// The report sheet, the flag dialog and the match dialog through the real clients on a
// temporary store. Each flow closes its own dialogs and nothing else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "dialogs/flag_user_dialog.h"
#include "dialogs/its_match_dialog.h"
#include "dialogs/report_dialog.h"
#include "localization/app_localizations.h"
#include "models/user_model.h"
#include "screens/chat_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/input/text_field.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;

// Key of the plain box under every dialog; it is the only page left once a flow closes its
// dialogs.
const KeyPtr kBelow = valueKey("below");

// Each test signs in me, adds u2 as the user acted on and shows a plain box; dialogs open over it
// through their static show functions, so the route stack tells exactly what each flow closed.
class ProfileDialogsTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    backend().signIn("me");
    backend().addUser("u2", {{fields::kUserFullname, "Dara Sok"}});
    showScreen(make<SizedBox>({.key = kBelow}));
  }
  std::vector<RouteKind> routes() { return routesOf(tester()).kinds(); }
  std::string snack() { return snackBarsOf(tester()).currentText(); }
  // Fails the test, printing the text that was shown, if the snack bar never reaches the expected
  // one.
  void waitForSnack(const std::string& text) {
    ASSERT_TRUE(pumpUntil([&] { return snack() == text; })) << "shown: " << snack();
  }
  // Once the sheet is found, settle and a 400 ms pump let pending work and its opening animation
  // finish, so the taps that follow hit its final buttons.
  void openSheet() {
    ReportDialog::show("u2");
    ASSERT_TRUE(pumpUntilFound(find::byType<ReportDialog>()));
    settle();
    tester().pump(std::chrono::milliseconds(400));
  }
  // A block of u2 by me written straight into the store, which the sheet should read as already
  // blocked.
  void blockedByMe() {
    backend().write("BlockedUsers/me_u2", {{fields::kBlockedUserId, "u2"},
                                           {fields::kBlockedByUserId, "me"},
                                           {fields::kTimestamp, backend::Timestamp{1, 0}}});
  }
  // Blocks are found by the blocker field rather than by document id, so any id the flow writes is
  // counted.
  std::vector<std::string> blocks() {
    return backend().ids(
        backend().db.collection(collections::kBlockedUsers).where(fields::kBlockedByUserId, "me"));
  }
  // The FlaggedUsers records, as (flagged id, reason).
  std::vector<std::pair<std::string, std::string>> flags() {
    std::vector<std::pair<std::string, std::string>> out;
    // Each record must carry both the flagged id and the reason, since find's results are used
    // directly.
    for (const std::string& id : backend().idsIn(collections::kFlaggedUsers)) {
      const backend::Map doc = *backend().read(std::string(collections::kFlaggedUsers) + "/" + id);
      out.emplace_back(doc.find(fields::kFlaggedUserId)->asString(),
                       doc.find(fields::kFlagReason)->asString());
    }
    return out;
  }
  FlagUserDialogState& flagDialog() {
    return find::byType<FlagUserDialog>().state<FlagUserDialogState>();
  }

  toolkit::DebugLogCapture log{false};
};

TEST_F(ProfileDialogsTest, TheSheetOffersBlockOrUnblockByTheStoredBlock) {
  openSheet();
  EXPECT_THAT(find::text("BLOCK"), findsOneWidget());
  // The cancel icon closes the sheet alone; one page route remains.
  tester().tap(find::byIcon(Icons::cancel));
  tester().pump(std::chrono::milliseconds(400));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page));

  blockedByMe();
  openSheet();
  EXPECT_THAT(find::text("UNBLOCK"), findsOneWidget());
}

TEST_F(ProfileDialogsTest, BlockFromTheSheetAsksThenBlocksAndLeavesTheScreenBeneath) {
  openSheet();
  tester().tap(find::text("BLOCK"));
  tester().pump(std::chrono::milliseconds(400));
  // Page plus dialog means the sheet closed before the confirmation opened.
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::dialog))
      << "the sheet closed first";

  // Cancelling writes nothing.
  tester().tap(find::text("CANCEL"));
  tester().pump(std::chrono::milliseconds(400));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page));
  settle();
  EXPECT_TRUE(blocks().empty());

  openSheet();
  tester().tap(find::text("BLOCK"));
  tester().pump(std::chrono::milliseconds(400));
  // The confirmation has its own BLOCK button, so the finder is limited to the Dialog to tap that
  // one.
  tester().tap(find::descendant({.of = find::byType<Dialog>(), .matching = find::text("BLOCK")}));
  waitForSnack("User has been blocked");
  settle();
  tester().pump(std::chrono::milliseconds(400));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page));
  // Exactly one block after confirming, while the earlier cancel wrote none.
  EXPECT_EQ(blocks().size(), 1u);
}

TEST_F(ProfileDialogsTest, UnblockAsksThenRemovesTheBlock) {
  blockedByMe();
  openSheet();
  tester().tap(find::text("UNBLOCK"));
  tester().pump(std::chrono::milliseconds(400));
  tester().tap(find::descendant({.of = find::byType<Dialog>(), .matching = find::text("UNBLOCK")}));
  // The progress dialog is dismissed by the user at once; the flow closes nothing else.
  ASSERT_TRUE(navigatorKey.currentState()->maybePop());
  waitForSnack("User has been unblocked");
  settle();
  tester().pump(std::chrono::milliseconds(400));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page));
  EXPECT_TRUE(blocks().empty());
}

TEST_F(ProfileDialogsTest, ReportOpensTheFlagDialogWhichNeedsAReason) {
  openSheet();
  tester().tap(find::text("REPORT"));
  ASSERT_TRUE(pumpUntilFound(find::byType<FlagUserDialog>()));
  tester().pump(std::chrono::milliseconds(400));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::dialog));

  // Nothing chosen: REPORT does nothing.
  tester().tap(find::text("REPORT"));
  tester().pump();
  EXPECT_THAT(find::byType<FlagUserDialog>(), findsOneWidget());

  // "Other" with nothing typed: the field says why, nothing is filed.
  tester().tap(find::text("Other"));
  tester().pump();
  EXPECT_TRUE(flagDialog().isOtherSelected());
  tester().tap(find::text("REPORT"));
  tester().pump();
  EXPECT_THAT(find::text("Please type the reason"), findsOneWidget());
  settle();
  // settle gives any write time to land before checking that none was made.
  EXPECT_TRUE(flags().empty());

  tester().enterText(find::byType<TextFormField>(), "Asks for money");
  tester().pump();
  tester().tap(find::text("REPORT"));
  waitForSnack("Thank you! The profile will be reviewed.");
  settle();
  tester().pump(std::chrono::milliseconds(400));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page));
  // The typed text is stored as the reason, and u2's status is set to flagged.
  EXPECT_THAT(flags(), ElementsAre(std::pair<std::string, std::string>("u2", "Asks for money")));
  EXPECT_EQ(backend().read("Users/u2")->find(fields::kUserStatus)->asString(), "flagged");
}

TEST_F(ProfileDialogsTest, EachReasonIsStoredAsTheTextShown) {
  const AppLocalizations& strings = AppLocalizations::of(*navigatorKey.currentContext());
  // Goes over every reason key but other, which needs typed text; each round files one report with
  // the translated text.
  for (const char* key : kFlagReasonKeys) {
    const std::string text = strings.translate(key);
    if (std::string(key) == "other") continue;
    SCOPED_TRACE(key);
    // u2's document is reset to a fresh user before each report.
    backend().write("Users/u2", testing::TestBackend::userDocument("u2"));
    FlagUserDialog::show("u2");
    ASSERT_TRUE(pumpUntilFound(find::byType<FlagUserDialog>()));
    tester().pump(std::chrono::milliseconds(400));
    tester().tap(find::text(text));
    tester().pump();
    EXPECT_EQ(flagDialog().selectedReason(), text);
    tester().tap(find::text("REPORT"));
    ASSERT_TRUE(pumpUntil([&] {
      for (const auto& [id, reason] : flags())
        if (reason == text) return true;
      return false;
    }));
    settle();
    // Six seconds of pumping let anything timed from this report run out before the next one
    // starts.
    tester().pump(std::chrono::seconds(6));
    EXPECT_THAT(routes(), ElementsAre(RouteKind::page));
  }
  // The test expects one record per reason, five in all.
  EXPECT_EQ(flags().size(), 5u);
}

TEST_F(ProfileDialogsTest, TheMatchDialogClosesOnEitherButtonAndSendAMessageOpensTheChat) {
  const User matched = User::fromDocument(*backend().read("Users/u2"));
  // Both buttons close the dialog; only the second opens the chat, so after the loop one chat page
  // sits over the base page.
  for (const char* button : {"Close", "Send a message"}) {
    SCOPED_TRACE(button);
    showItsMatchDialog(matched);
    ASSERT_TRUE(pumpUntilFound(find::byType<ItsMatchDialog>()));
    tester().pump(std::chrono::milliseconds(400));
    // Only the first part of u2's full name is shown in the dialog.
    EXPECT_THAT(find::text("Dara"), findsOneWidget());
    EXPECT_THAT(find::text("Likes you too!"), findsOneWidget());
    tester().tap(find::text(button));
    tester().pump(std::chrono::milliseconds(400));
  }
  ASSERT_TRUE(pumpUntilFound(find::byType<ChatScreen>()));
  EXPECT_EQ(find::byType<ChatScreen>().widget<ChatScreen>().props.user.userId, "u2");
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::page));
  EXPECT_THAT(find::byType<ItsMatchDialog>(), findsNothing());
}

}  // namespace
}  // namespace app
