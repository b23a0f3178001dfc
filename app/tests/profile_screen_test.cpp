// The profile screen through the real clients on a temporary store: what it offers on the own
// profile and on another's, the like and dislike toggles with the match, the block, and the
// administrator's menu. Every flow ends with the route stack exactly as it should be.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/admin_actions.h"
#include "dialogs/its_match_dialog.h"
#include "models/user_model.h"
#include "screens/profile_screen.h"
#include "support/screen_fixture.h"
#include "toolkit/controls/icons.h"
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

// Key of the base box; finding it after a flow shows the profile route was closed.
const KeyPtr kBelow = valueKey("below");

// Signs in me, adds u2 and keeps both as User values; tests push the profile route over a plain
// box, call the state's methods directly, then check the store and the route stack.
class ProfileScreenTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    me = backend().signIn("me", {{fields::kUserFullname, "Mali Srisuk"}});
    backend().addUser("u2", {{fields::kUserFullname, "Dara Sok"}});
    other = User::fromDocument(*backend().read("Users/u2"));
    showScreen(make<SizedBox>({.key = kBelow}));
  }

  // Pushes the profile over the first screen and waits for its start-up lookups.
  void open(const User& user, bool showLikeButtons = true, bool hideChatButton = false) {
    (void)navigatorKey.currentState()->push(
        ProfileScreen::route(user, showLikeButtons, hideChatButton));
    // Waits for the profile to build, then settle and a 400 ms pump let its start-up lookups and
    // push animation finish.
    ASSERT_TRUE(pumpUntilFound(find::byType<ProfileScreen>()));
    settle();
    tester().pump(std::chrono::milliseconds(400));
  }
  ProfileScreenState& profile() {
    return find::byType<ProfileScreen>().state<ProfileScreenState>();
  }
  std::vector<RouteKind> routes() { return routesOf(tester()).kinds(); }
  // Ids of documents in the collection whose field equals the value, used to count likes, dislikes
  // and blocks by who made them.
  std::vector<std::string> ids(const char* collection, const char* field,
                               const std::string& value) {
    return backend().ids(backend().db.collection(collection).where(field, value));
  }
  std::string snack() { return snackBarsOf(tester()).currentText(); }
  void waitForSnack(const std::string& text) {
    ASSERT_TRUE(pumpUntil([&] { return snack() == text; })) << "shown: " << snack();
  }
  // The document id is the liker's and the liked user's ids joined by an underscore, with a fixed
  // timestamp.
  void like(const std::string& by, const std::string& liked) {
    backend().write("Likes/" + by + "_" + liked, {{fields::kLikedUserId, liked},
                                                  {fields::kLikedByUserId, by},
                                                  {fields::kTimestamp, backend::Timestamp{1, 0}}});
  }

  User me, other;
  toolkit::DebugLogCapture log{false};
};

TEST_F(ProfileScreenTest, TheOwnProfileOffersNothingThatActsOnOneself) {
  open(me, /*showLikeButtons=*/true);
  // The name is followed by a comma and more text, so only its start is matched.
  EXPECT_THAT(find::textContaining("Mali Srisuk, "), findsOneWidget());
  EXPECT_THAT(find::text("Chat"), findsNothing());
  EXPECT_THAT(find::text("REPORT"), findsNothing());
  EXPECT_THAT(find::text("BLOCK"), findsNothing());
  // No thumb-down on one's own profile, and no close icon either, since me is not an administrator
  // here.
  EXPECT_THAT(find::byIcon(Icons::thumbDown), findsNothing());
  EXPECT_THAT(find::byIcon(Icons::close), findsNothing()) << "no administrator menu";
}

TEST_F(ProfileScreenTest, AnotherUsersProfileOffersEveryAction) {
  open(other);
  EXPECT_THAT(find::text("Chat"), findsOneWidget());
  EXPECT_THAT(find::text("REPORT"), findsOneWidget());
  EXPECT_THAT(find::text("BLOCK"), findsOneWidget());
  EXPECT_THAT(find::byIcon(Icons::thumbDown), findsOneWidget());
  // Two outline hearts: one on the photo and one in the action bar.
  EXPECT_THAT(find::byIcon(Icons::favoriteBorder), findsNWidgets(2));  // photo and bar
}

TEST_F(ProfileScreenTest, ALikeIsToldAndAReturnedLikeOpensTheMatchOnce) {
  // u2 already likes me, so my like makes it mutual.
  like("u2", "me");
  open(other);
  profile()._likeUser();
  waitForSnack("Like sent to Dara Sok");
  EXPECT_TRUE(profile().isAlreadyLiked());
  ASSERT_TRUE(pumpUntilFound(find::byType<ItsMatchDialog>()));
  EXPECT_THAT(find::text("Likes you too!"), findsOneWidget());
  // A match record for u2 is written under me's Matches.
  EXPECT_THAT(backend().idsIn("Connections/me/Matches"), ElementsAre("u2"));

  tester().tap(find::text("Close"));
  tester().pump();
  // Close removes only the match dialog, leaving base and profile.
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::page));

  // Unlike: no message; a like again finds the match and opens nothing.
  profile()._likeUser();
  ASSERT_TRUE(pumpUntil([&] { return !profile().isAlreadyLiked(); }));
  EXPECT_TRUE(ids(collections::kLikes, fields::kLikedByUserId, "me").empty());
  profile()._likeUser();
  ASSERT_TRUE(pumpUntil([&] { return profile().isAlreadyLiked(); }));
  settle();
  tester().pump(std::chrono::milliseconds(300));
  EXPECT_THAT(find::byType<ItsMatchDialog>(), findsNothing());
}

TEST_F(ProfileScreenTest, DislikingALikedUserTakesTheLikeBackWithItsCount) {
  open(other);
  profile()._likeUser();
  ASSERT_TRUE(pumpUntil([&] { return profile().isAlreadyLiked(); }));
  settle();
  // The like raises u2's total likes to 1, so the dislike's decrement can be seen.
  ASSERT_EQ(backend().integerField("Users/u2", fields::kUserTotalLikes), 1);

  tester().tap(find::byIcon(Icons::thumbDown));
  ASSERT_TRUE(pumpUntil([&] { return profile().isAlreadyDisLiked(); }));
  settle();
  EXPECT_FALSE(profile().isAlreadyLiked());
  EXPECT_TRUE(ids(collections::kLikes, fields::kLikedByUserId, "me").empty());
  // Disliking removed my like, took the counter back to 0 and wrote one dislike.
  EXPECT_EQ(backend().integerField("Users/u2", fields::kUserTotalLikes), 0);
  EXPECT_EQ(ids(collections::kDislikes, fields::kDislikedByUserId, "me").size(), 1u);

  // A like while disliked removes the dislike.
  profile()._likeUser();
  ASSERT_TRUE(pumpUntil([&] { return profile().isAlreadyLiked(); }));
  settle();
  EXPECT_FALSE(profile().isAlreadyDisLiked());
  EXPECT_TRUE(ids(collections::kDislikes, fields::kDislikedByUserId, "me").empty());
}

TEST_F(ProfileScreenTest, ANewBlockClosesOnlyTheProfileAlsoWhenTheProgressWasDismissed) {
  // Two rounds: progress left open and progress popped by hand; the second round targets the fresh
  // u3, since u2 is already blocked after the first.
  for (bool dismiss : {false, true}) {
    SCOPED_TRACE(dismiss ? "progress dismissed" : "progress left open");
    backend().addUser("u3");
    open(User::fromDocument(*backend().read(dismiss ? "Users/u3" : "Users/u2")));
    profile()._blockUser();
    tester().pump(std::chrono::milliseconds(300));
    // Profile over base plus the block confirmation.
    ASSERT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::page, RouteKind::dialog));
    tester().tap(find::descendant({.of = find::byType<Dialog>(), .matching = find::text("BLOCK")}));
    if (dismiss) {
      // The pop succeeds only if the progress dialog is up, so this checks it was shown.
      ASSERT_TRUE(navigatorKey.currentState()->maybePop());
    }
    waitForSnack("User has been blocked");
    settle();
    tester().pump(std::chrono::milliseconds(500));
    // In both rounds only the base page remains: the flow closed the profile and nothing beneath
    // it.
    EXPECT_THAT(routes(), ElementsAre(RouteKind::page));
    EXPECT_THAT(find::byKey(kBelow), findsOneWidget());
    // Six seconds let anything timed from this round run out before the next.
    tester().pump(std::chrono::seconds(6));
  }
}

TEST_F(ProfileScreenTest, BlockingAnAlreadyBlockedUserSaysSoAndStays) {
  // A block of u2 by me is already stored.
  backend().write("BlockedUsers/me_u2", {{fields::kBlockedUserId, "u2"},
                                         {fields::kBlockedByUserId, "me"},
                                         {fields::kTimestamp, backend::Timestamp{1, 0}}});
  open(other);
  profile()._blockUser();
  tester().pump(std::chrono::milliseconds(300));
  tester().tap(find::descendant({.of = find::byType<Dialog>(), .matching = find::text("BLOCK")}));
  waitForSnack("You have already blocked this user");
  settle();
  tester().pump(std::chrono::milliseconds(500));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::page));
  // Still one block: nothing new is written and the profile stays.
  EXPECT_EQ(ids(collections::kBlockedUsers, fields::kBlockedByUserId, "me").size(), 1u);
}

TEST_F(ProfileScreenTest, TheAdministratorsMenuBlocksTheAccountAndKeepsTheProfileOpen) {
  // me is rewritten as an administrator and the held user replaced, so the screen offers the admin
  // menu.
  backend().write("Users/me", testing::TestBackend::userDocument("me", {{fields::kIsAdmin, true}}));
  UserModel::instance().replaceUser(User::fromDocument(*backend().read("Users/me")));
  open(other);
  ASSERT_THAT(find::byIcon(Icons::close), findsOneWidget());
  // An unknown action does nothing; no dialog is pushed.
  profile()._onAdminActions("something else");
  tester().pump();
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::page));

  profile()._onAdminActions("block");
  tester().pump(std::chrono::milliseconds(300));
  EXPECT_THAT(find::text("Block This User"), findsOneWidget());
  // The administrator's confirmation has no CANCEL text.
  EXPECT_THAT(find::text("CANCEL"), findsNothing());
  tester().tap(find::text("Block"));
  waitForSnack(kAdminBlockedMessage);
  settle();
  tester().pump(std::chrono::milliseconds(300));
  EXPECT_EQ(backend().read("Users/u2")->find(fields::kUserStatus)->asString(),
            values::kStatusBlocked);
  // The account is blocked in the store, yet the profile stays open over the base.
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::page));
}

TEST_F(ProfileScreenTest, AFailedClearImagesClosesItsConfirmationAndSaysSo) {
  backend().write("Users/me", testing::TestBackend::userDocument("me", {{fields::kIsAdmin, true}}));
  UserModel::instance().replaceUser(User::fromDocument(*backend().read("Users/me")));
  User broken = other;
  // A gallery entry that is not a stored file makes the clear fail.
  broken.gallery = backend::Map{{"image_0", "not a stored file"}};
  open(broken);
  profile()._onAdminActions("clear_images");
  tester().pump(std::chrono::milliseconds(300));
  tester().tap(find::text("Clear Images"));
  waitForSnack("Something went wrong. Please try again.");
  settle();
  tester().pump(std::chrono::milliseconds(300));
  EXPECT_THAT(routes(), ElementsAre(RouteKind::page, RouteKind::page));
  // The failure also reaches the tester as a reported error, so takeErrors is not empty.
  EXPECT_FALSE(tester().takeErrors().empty()) << "the failure goes on to crash reporting";
}

}  // namespace
}  // namespace app
