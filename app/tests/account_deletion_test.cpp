// The sign-out card and account deletion through the real clients on a temporary store: the
// PIN reset, sign-out with and without a held user, the delete confirmation, and a deletion that
// leaves nothing of the user's own records and files, also when some of its steps fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/messages_api.h"
#include "app_root.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "gated_documents.h"
#include "helpers/account_deletion.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "screens/delete_account_screen.h"
#include "screens/sign_in_screen.h"
#include "screens/sign_out_button_card.h"
#include "screens/verification_pin_set_screen.h"
#include "stored_files.h"
#include "support/screen_fixture.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"

namespace app {
namespace {

using namespace toolkit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shows SignOutButtonCard alone in a Scaffold and reads or writes the saved login preference, so a
// test can check that signing out removes it.
class SignOutCardTest : public testing::ScreenTest {
 protected:
  void showCard() { showScreen(make<Scaffold>({.body = make<SignOutButtonCard>()})); }
  std::optional<std::string> savedLogin() {
    auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
    return prefs->getString("userLogin");
  }
  void rememberLogin() {
    auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
    screen.await(prefs->setString("userLogin", "+66812345678"));
  }
  // Only SignInScreen is left, and the back request cannot leave it.
  void expectOnlySignIn() {
    // Waiting first covers navigation that finishes asynchronously. The extra pop then proves the
    // sign-in route is the only route left, not one pushed over others.
    ASSERT_TRUE(pumpUntil(
        [&] { return routesOf(tester()).count() == 1 && find::byType<SignInScreen>().exists(); }));
    (void)navigatorKey.currentState()->maybePop();
    tester().pumpAndSettle();
    EXPECT_EQ(routesOf(tester()).count(), 1u);
    EXPECT_TRUE(find::byType<SignInScreen>().exists());
  }
};

TEST_F(SignOutCardTest, PinResetPushesThePinSetScreenWithItsBackArrow) {
  backend().signIn("me");
  showCard();
  // The PIN reset must push a second route that can be popped back to the card.
  tester().tap(find::byKey(valueKey("sign_out_card_pin")));
  ASSERT_TRUE(pumpUntilFound(find::byType<VerificationPinSetScreen>()));
  EXPECT_TRUE(find::byType<VerificationPinSetScreen>()
                  .widget<VerificationPinSetScreen>()
                  .props.showBackArrow);
  EXPECT_EQ(routesOf(tester()).count(), 2u);
  (void)navigatorKey.currentState()->maybePop();
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
  EXPECT_TRUE(find::byType<SignOutButtonCard>().exists());
}

TEST_F(SignOutCardTest, SignOutEndsOnlyOnSignInWithOrWithoutAHeldUser) {
  // In the not-held case, UserModel is reset and initialized with no user signed in.
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "a held user" : "no held user");
    if (held) {
      backend().signIn("me");
    } else {
      UserModel::resetForTesting();
      UserModel::instance().init(backend().auth, backend().db, backend().storage);
    }
    rememberLogin();
    // Replacing the tree between rounds makes each round start from a fresh card.
    tester().pumpWidget(make<SizedBox>({}));
    showCard();
    (void)navigatorKey.currentState()->push(makePageRoute(
        [](BuildContext&) { return make<Scaffold>({.body = make<SignOutButtonCard>()}); }));
    ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 2; }));
    tester().tap(find::byKey(valueKey("sign_out_card_sign_out")).last());
    expectOnlySignIn();
    // Signing out must also remove the login stored by rememberLogin.
    EXPECT_FALSE(savedLogin());
  }
}

TEST_F(SignOutCardTest, CancellingTheDeleteConfirmationChangesNothing) {
  backend().signIn("me");
  showCard();
  // The dialog is dismissed once by its cancel button and once by a tap outside. Both must leave
  // the user document and the card in place.
  for (const bool byCancel : {true, false}) {
    tester().tap(find::byKey(valueKey("sign_out_card_delete")));
    ASSERT_TRUE(pumpUntilFound(find::text("Delete account ?")));
    EXPECT_TRUE(find::text("All your profile data will be permanently deleted.").exists());
    if (byCancel) {
      tester().tap(find::text("CANCEL"));
    } else {
      tester().tapAt({5, 5});  // outside the dialog
    }
    ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
    settle();
    EXPECT_TRUE(backend().read("Users/me").has_value());
    EXPECT_TRUE(find::byType<SignOutButtonCard>().exists());
  }
}

// --- The deletion ----------------------------------------------------------------------------

// A user with something of every kind the deletion removes, and records of others that it
// must leave.
class AccountDeletionTest : public SignOutCardTest {
 protected:
  // Stores a file and appends its link to ownFiles, whose order the failure test indexes: the nine
  // gallery photos are 0 to 8, the profile photo is 9, and the chat images are 10 and 11.
  std::string photo(const std::string& path) {
    const std::string link = backend().storePhoto(path, Color(0xFF884422));
    ownFiles.push_back(link);
    return link;
  }
  void record(const std::string& path, backend::Map fields) {
    // Each record gets a later timestamp than the one before, so records keep their seeding order.
    fields.set(fields::kTimestamp, backend::Timestamp{1700000000 + ++stamp, 0});
    backend().write(path, std::move(fields));
  }
  // Records with me on either side must go. Likes/l3 and Notifications/n3 between others must
  // stay, as must Visits/v2 and BlockedUsers/b2, where me is only the target, and Referrals/me
  // itself, although its points go.
  void seed() {
    using namespace fields;
    backend::Map gallery;
    for (int i = 0; i < 9; ++i)
      gallery.set("image_" + std::to_string(i),
                  photo("uploads/users/gallery/me/g" + std::to_string(i)));
    backend().signIn(
        "me", {{kUserPhotoLink, photo("uploads/users/profiles/me/p")}, {kUserGallery, gallery}});
    // u2 starts with 5 likes so the removed match can be seen lowering it to 4.
    backend().addUser("u2", {{kUserTotalLikes, std::int64_t{5}}});
    backend().addUser("u3");
    othersPhoto = backend().storePhoto("uploads/users/profiles/u2/p", Color(0xFF224488));

    record("Likes/l1", {{kLikedUserId, "u2"}, {kLikedByUserId, "me"}});
    record("Likes/l2", {{kLikedUserId, "me"}, {kLikedByUserId, "u3"}});
    record("Likes/l3", {{kLikedUserId, "u3"}, {kLikedByUserId, "u2"}});
    record("Dislikes/d1", {{kDislikedUserId, "u3"}, {kDislikedByUserId, "me"}});
    record("Dislikes/d2", {{kDislikedUserId, "me"}, {kDislikedByUserId, "u2"}});
    record("Visits/v1", {{kVisitedUserId, "u2"}, {kVisitedByUserId, "me"}});
    record("Visits/v2", {{kVisitedUserId, "me"}, {kVisitedByUserId, "u3"}});
    record("BlockedUsers/b1", {{kBlockedUserId, "u3"}, {kBlockedByUserId, "me"}});
    record("BlockedUsers/b2", {{kBlockedUserId, "me"}, {kBlockedByUserId, "u2"}});
    record("Notifications/n1", {{kNReceiverId, "me"}, {kNSenderId, "u2"}});
    record("Notifications/n2", {{kNReceiverId, "u2"}, {kNSenderId, "me"}});
    record("Notifications/n3", {{kNReceiverId, "u2"}, {kNSenderId, "u3"}});
    record("Referrals/me", {{"referral_code", "ME"}});
    record("Referrals/me/points/r1", {{"points", std::int64_t{10}}});
    record("Referrals/me/points/r2", {{"points", std::int64_t{5}}});
    for (const char* other : {"u2", "u3"}) {
      record(std::string("Connections/me/Matches/") + other, {});
      record(std::string("Connections/") + other + "/Matches/me", {});
    }
    // A chat with u2 with an image from each side, in both copies.
    MessagesApi messages(backend().db, backend().storage, UserModel::instance());
    const std::string mine = photo("uploads/messages/me/m1");
    const std::string theirs = photo("uploads/messages/u2/m2");
    // Two senders times two copies gives four saves, leaving one conversation for me and two
    // messages in each copy of the chat.
    for (const auto& [sender, image] : {std::pair{"me", mine}, std::pair{"u2", theirs}}) {
      for (const auto& [owner, partner] : {std::pair{"me", "u2"}, std::pair{"u2", "me"}}) {
        screen.await(
            messages.saveMessage(sender, image, true, partner, owner, "", "image", "Someone", ""));
      }
    }
    ASSERT_EQ(backend().idsIn("Connections/me/Conversations").size(), 1u);
    ASSERT_EQ(backend().idsIn("Messages/me/u2").size(), 2u);
  }
  bool fileExists(const std::string& link) { return testing::storedFileExists(screen, link); }
  // Confirms the deletion on the card and waits for the sign-in screen.
  void deleteThroughTheCard() {
    showCard();
    tester().tap(find::byKey(valueKey("sign_out_card_delete")));
    ASSERT_TRUE(pumpUntilFound(find::text("DELETE")));
    tester().tap(find::text("DELETE"));
    ASSERT_TRUE(pumpUntilFound(find::byType<DeleteAccountScreen>()));
    expectOnlySignIn();
  }
  // Returns the paths still present, so a failing check names exactly what was left.
  std::vector<std::string> present(std::vector<std::string> paths) {
    std::vector<std::string> left;
    for (const std::string& path : paths)
      if (backend().read(path)) left.push_back(path);
    return left;
  }
  void expectOthersRecordsKept() {
    EXPECT_TRUE(backend().read("Users/u2"));
    EXPECT_TRUE(backend().read("Users/u3"));
    EXPECT_THAT(
        present({"Likes/l3", "Visits/v2", "BlockedUsers/b2", "Notifications/n3", "Referrals/me"}),
        ElementsAre("Likes/l3", "Visits/v2", "BlockedUsers/b2", "Notifications/n3",
                    "Referrals/me"));
    EXPECT_TRUE(fileExists(othersPhoto));
  }

  std::vector<std::string> ownFiles;
  std::string othersPhoto;
  int stamp = 0;
};

TEST_F(AccountDeletionTest, DeletionLeavesNothingOfTheUserAndEndsSignedOut) {
  seed();
  rememberLogin();
  DebugLogCapture log(false);
  deleteThroughTheCard();

  EXPECT_FALSE(backend().read("Users/me"));
  EXPECT_THAT(
      present({"Likes/l1", "Likes/l2", "Dislikes/d1", "Dislikes/d2", "Visits/v1", "BlockedUsers/b1",
               "Notifications/n1", "Notifications/n2", "Connections/u2/Matches/me",
               "Connections/u3/Matches/me", "Connections/u2/Conversations/me"}),
      IsEmpty());
  for (const char* collection : {"Connections/me/Matches", "Connections/me/Conversations",
                                 "Messages/me/u2", "Messages/u2/me", "Referrals/me/points"}) {
    EXPECT_THAT(backend().idsIn(collection), IsEmpty()) << collection;
  }
  for (const std::string& link : ownFiles)
    EXPECT_FALSE(fileExists(link)) << link;
  expectOthersRecordsKept();
  // Each removed match lowered the other user's like counter.
  EXPECT_TRUE(
      pumpUntil([&] { return backend().integerField("Users/u2", fields::kUserTotalLikes) == 4; }));
  EXPECT_FALSE(savedLogin());

  // The user document goes last, after every record and file.
  const std::vector<std::string> lines = log.lines();
  // at gives a line's index, or lines.size() when the line is missing. The last check therefore
  // proves that "All deleted..." was logged, and with the chain before it, that every step's line
  // was logged in order.
  const auto at = [&](const char* text) {
    return std::find(lines.begin(), lines.end(), text) - lines.begin();
  };
  EXPECT_LT(at("Profile images -> deleted..."), at("Matches -> deleted..."));
  EXPECT_LT(at("Matches -> deleted..."), at("Conversations -> deleted..."));
  EXPECT_LT(at("Conversations -> deleted..."), at("Profile account -> deleted..."));
  EXPECT_LT(at("Profile account -> deleted..."), at("All deleted..."));
  EXPECT_LT(at("All deleted..."), static_cast<long>(lines.size()));
  // No uncaught error may reach the tester when every step succeeds.
  EXPECT_TRUE(tester().takeErrors().empty());
}

TEST_F(AccountDeletionTest, FailingStepsAreReportedAndEveryOtherStepStillRuns) {
  seed();
  // A gallery file already gone counts as deleted; a link the file store does not know and the
  // shared stock photo are not deleted; the likes' deletes and the live conversation list are
  // refused by the store.
  const std::string stock = backend().storePhoto("stock/default", Color(0xFF999999));
  // ownFiles[1], gallery photo g1, is deleted beforehand to show that an already missing file
  // counts as deleted.
  const std::string gone = ownFiles[1];
  screen.await(backend().storage.refFromUrl(gone).deleteObject());
  backend::Map gallery = backend().read("Users/me")->find(fields::kUserGallery)->asMap();
  // Slot image_7 now holds a link outside the file store, so gallery file ownFiles[7] is no longer
  // referenced and must survive.
  gallery.set("image_7", std::string(testing::kUnreachablePhotoBase) + "elsewhere.png");
  // Signing in again replaces the profile photo with the stock photo, leaving ownFiles[9]
  // unreferenced; the stock photo must not be deleted.
  backend().signIn("me", {{fields::kUserPhotoLink, stock}, {fields::kUserGallery, gallery}});
  UserModel::instance().setDefaultPhotoLink(stock);
  // Refuses every delete under Likes/ and every live query; all other calls pass through to the
  // backend.
  testing::GatedDocuments gated(backend(), [](const std::string& method, const std::string& path) {
    return (method == "delete" && path.starts_with("Likes/")) || method == "listenQuery";
  });
  // UserModel is rebound to the gated store so the deletion runs through it, and the default photo
  // is set again after the rebinding.
  UserModel::instance().init(backend().auth, gated.db, backend().storage);
  UserModel::instance().setDefaultPhotoLink(stock);

  DebugLogCapture log(false);
  deleteThroughTheCard();

  // Each failing step logs its own key, and the images step's success line is absent, yet the run
  // still reaches "All deleted...".
  EXPECT_TRUE(log.contains("delete_account_images"));
  EXPECT_TRUE(log.contains("delete_account_likes"));
  EXPECT_TRUE(log.contains("delete_account_conversations"));
  EXPECT_FALSE(log.contains("Profile images -> deleted..."));
  EXPECT_TRUE(log.contains("All deleted..."));
  // Both likes survive because their deletes were refused, while every other record and the user
  // document are still removed.
  EXPECT_THAT(present({"Likes/l1", "Likes/l2"}), ElementsAre("Likes/l1", "Likes/l2"));
  EXPECT_FALSE(backend().read("Users/me"));
  EXPECT_THAT(present({"Dislikes/d1", "Dislikes/d2", "Visits/v1", "BlockedUsers/b1",
                       "Notifications/n1", "Notifications/n2", "Connections/u2/Matches/me"}),
              IsEmpty());
  EXPECT_THAT(backend().idsIn("Referrals/me/points"), IsEmpty());
  EXPECT_TRUE(fileExists(stock));
  // The chat images stay with the chat the refused list could not name; the replaced profile
  // photo and the slot given the foreign link are no longer the user's.
  const std::vector<std::string> stay{ownFiles[7], ownFiles[9], ownFiles[10], ownFiles[11]};
  for (const std::string& link : ownFiles) {
    if (std::find(stay.begin(), stay.end(), link) == stay.end()) {
      EXPECT_FALSE(fileExists(link)) << link;
    }
  }
  expectOthersRecordsKept();
  // Takes the errors that the refused calls raised, without checking them.
  tester().takeErrors();
}

}  // namespace
}  // namespace app
