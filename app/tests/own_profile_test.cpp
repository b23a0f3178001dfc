// The own-profile card, the profile editor and its nine-slot gallery, through the real clients
// on a temporary store: what the card leads to, photo and gallery changes (the new file stored
// before the old one goes, a missing old file, a failing upload), and SAVE.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_root.h"
#include "constants/fields.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "engine/messaging/method_channel.h"
#include "helpers/app_helper.h"
#include "models/user_model.h"
#include "packages/os/preferences.h"
#include "screens/edit_profile_screen.h"
#include "screens/profile_basic_info_card.h"
#include "screens/profile_screen.h"
#include "screens/settings_screen.h"
#include "screens/user_gallery.h"
#include "stored_files.h"
#include "support/screen_fixture.h"
#include "toolkit/controls/dropdown.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/image_source_sheet.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace toolkit;
using ::testing::ElementsAre;

// The snackbar text both failing-upload tests expect, compared exactly.
constexpr const char* kFailure = "Something went wrong. Please try again.";

// Fixture for the own-profile tests: each test signs "me" in, shows a screen and drives it with
// taps, then reads the stored user record and files to check what the flow wrote.
class OwnProfileTest : public testing::ScreenTest {
 protected:
  // Binds an image picker on the app-side messenger and answers the plugin-side file dialog, so
  // picking a photo runs the real upload path against the temporary store.
  OwnProfileTest() {
    engine::BinaryMessenger& appSide = tester().engine().messengers().appSide();
    AppHelper::bindPlatform({.imagePicker = std::make_shared<packages::os::ImagePicker>(appSide)});
    // The open-file dialog answers with whatever file the test names.
    engine::MethodChannel(tester().engine().messengers().pluginSide(), "orvella/file_selector")
        .setMethodCallHandler([this](const engine::MethodCall&, engine::MethodResult result) {
          // `picked` is read when the dialog is answered, not when the handler is set, so a test
          // can point it at another path after construction and the next pick returns that path.
          result.success(engine::EncodableValue(picked.string()));
        });
    // A copy of a real image, so a normal pick hands the upload an existing file. Tests that set
    // `picked` to a path never created make the upload fail.
    picked = backend().dir() / "picked.png";
    fs::copy_file(fs::path(ORVELLA_APP_ASSETS_DIR) / "images/user_placeholder.png", picked);
  }
  // Cancels the user subscription before unbinding the platform, so no later snapshot reaches
  // UserModel once this test's bindings are gone.
  ~OwnProfileTest() override {
    userStream.cancel();
    AppHelper::bindPlatform({});
  }

  // Signs "me" in with `fields`, and refreshes the held user from the store as the home screen
  // does while it is open.
  void signIn(const backend::Map& fields) {
    // The loop tests cancel `userStream` at the end of each round before calling this again, so
    // only one listener feeds UserModel at a time.
    backend().signIn("me", fields);
    userStream = UserModel::instance().getUserStream().listen(
        {.onData = [](const backend::DocumentSnapshot& s) {
          UserModel::instance().applyUserSnapshot(s);
        }});
  }
  // Stores a photo under the gallery path of "me" and returns its link, which is later compared
  // with record fields and passed to fileExists.
  std::string stored(const std::string& name) {
    return backend().storePhoto("uploads/users/gallery/me/" + name, Color(0xFF336699));
  }
  bool fileExists(const std::string& link) { return testing::storedFileExists(screen, link); }
  // Deletes the stored object behind `link` and asserts it is gone. The record still names the
  // link, giving the "old file already gone" cases.
  void removeFile(const std::string& link) {
    screen.await(backend().storage.refFromUrl(link).deleteObject());
    ASSERT_FALSE(fileExists(link));
  }
  // Dereferences the read result without a check, so callers need the "Users/me" record to exist,
  // as signIn makes it.
  backend::Map me() { return *backend().read("Users/me"); }
  std::string photoLink() { return me().find(fields::kUserPhotoLink)->asString(); }
  // Returns nullopt both when the gallery map is absent and when the slot key is missing, so an
  // emptied slot and a record with no gallery read the same.
  std::optional<std::string> slot(int index) {
    const backend::Map doc = me();
    const backend::Value* gallery = doc.find(fields::kUserGallery);
    if (gallery == nullptr) return std::nullopt;
    const backend::Value* link = gallery->asMap().find(UserGallery::slotKey(index));
    if (link == nullptr) return std::nullopt;
    return link->asString();
  }
  // Picks the test's file in the source sheet that is open.
  void pickInSheet() {
    // Waits for the sheet's "Gallery" entry. Tapping it leads to the file dialog, which the
    // constructor's handler answers with `picked`.
    const Finder entry =
        find::descendant({find::byType<ImageSourceSheet>(), find::text("Gallery")});
    ASSERT_TRUE(pumpUntilFound(entry));
    tester().tap(entry);
  }
  // Waits until the flow has closed its dialog and its sheet (only the editor is left).
  bool backToEditor() {
    // One route left means the source sheet is closed, and the progress dialog must also be gone
    // before the flow counts as finished.
    return pumpUntil([&] {
      return routesOf(tester()).count() == 1 && !find::byType<ProgressDialogContent>().exists();
    });
  }
  // Descriptions of the errors the tester collected. Successful flows expect none, and a failing
  // upload expects exactly one.
  std::vector<std::string> uncaught() {
    std::vector<std::string> texts;
    for (const CollectedError& error : tester().takeErrors())
      texts.push_back(error.description);
    return texts;
  }
  Finder card(int index) { return find::byKey(valueKey("gallery_slot_" + std::to_string(index))); }
  bool cardFilled(int index) {
    // A slot card counts as filled only when it was given an image URL.
    return card(index).widget<GalleryImageCard>().props.imageUrl.has_value();
  }

  fs::path picked;
  StreamSubscription userStream;
};

// --- The card --------------------------------------------------------------------------------

TEST_F(OwnProfileTest, TheCardShowsFirstNameAgeAndPlace) {
  // The year is thirty years back and the month and day are tomorrow's, so the thirtieth birthday
  // is tomorrow and the card must show 29.
  const std::chrono::year_month_day today = UserModel::localToday();
  // Born 30 years ago tomorrow: still 29.
  const std::chrono::year_month_day birth{
      today.year() - std::chrono::years(30),
      std::chrono::year_month_day(std::chrono::sys_days(today) + std::chrono::days(1)).month(),
      std::chrono::year_month_day(std::chrono::sys_days(today) + std::chrono::days(1)).day()};
  struct Case {
    const char* fullname;
    const char* shown;
  };
  // Both names show as "Ann", so only the first word of the full name reaches the card.
  for (const Case c : {Case{"Ann Lee Smith", "Ann, 29"}, Case{"Ann", "Ann, 29"}}) {
    SCOPED_TRACE(c.fullname);
    signIn({{fields::kUserFullname, c.fullname},
            {fields::kUserBirthYear, int(birth.year())},
            {fields::kUserBirthMonth, int(unsigned(birth.month()))},
            {fields::kUserBirthDay, int(unsigned(birth.day()))},
            {fields::kUserLocality, "Chiang Mai"},
            {fields::kUserCountry, "Thailand"}});
    // Swaps in an empty widget so the next showScreen builds the card fresh for this round's
    // record.
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<Scaffold>({.body = make<ProfileBasicInfoCard>()}));
    EXPECT_TRUE(find::text(c.shown).exists());
    EXPECT_TRUE(find::text("Chiang Mai,").exists());
    EXPECT_TRUE(find::text("Thailand").exists());
    userStream.cancel();
  }
}

// Each of the card's three keyed buttons opens its screen. The own profile shows no like buttons
// but keeps the chat button, and each screen is popped back to one route before the next tap.
TEST_F(OwnProfileTest, TheCardLeadsToTheOwnProfileTheSettingsAndTheEditor) {
  signIn({{fields::kUserFullname, "Ann Lee"}});
  showScreen(make<Scaffold>({.body = make<ProfileBasicInfoCard>()}));

  tester().tap(find::byKey(valueKey("profile_card_view")));
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileScreen>()));
  const ProfileScreen& profile = find::byType<ProfileScreen>().widget<ProfileScreen>();
  EXPECT_EQ(profile.props.user.userId, "me");
  EXPECT_FALSE(profile.props.showLikeButtons);
  EXPECT_FALSE(profile.props.hideChatButton);
  navigatorKey.currentState()->pop();
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));

  tester().tap(find::byKey(valueKey("profile_card_settings")));
  ASSERT_TRUE(pumpUntilFound(find::byType<SettingsScreen>()));
  navigatorKey.currentState()->pop();
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));

  tester().tap(find::byKey(valueKey("profile_card_edit")));
  ASSERT_TRUE(pumpUntilFound(find::byType<EditProfileScreen>()));
  // The editor is pushed over the card's route rather than replacing it.
  EXPECT_EQ(routesOf(tester()).count(), 2u);
}

// --- The profile photo -----------------------------------------------------------------------

TEST_F(OwnProfileTest, ReplacingThePhotoStoresTheNewOneThenDeletesTheOld) {
  // Both rounds must end with the new link stored and the old file gone, so a missing old file
  // does not stop the replacement.
  for (const bool oldAlreadyGone : {false, true}) {
    SCOPED_TRACE(oldAlreadyGone ? "old file already gone" : "old file there");
    const std::string old = stored(oldAlreadyGone ? "gone" : "old");
    signIn({{fields::kUserPhotoLink, old}});
    if (oldAlreadyGone) removeFile(old);
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<EditProfileScreen>());

    tester().tap(find::byKey(valueKey("edit_profile_photo")));
    pickInSheet();
    // Waits for the record's link to change, then for the flow to close its dialog and sheet
    // before checking the files.
    ASSERT_TRUE(pumpUntil([&] { return photoLink() != old; }));
    ASSERT_TRUE(backToEditor());
    EXPECT_TRUE(fileExists(photoLink()));
    EXPECT_FALSE(fileExists(old));
    // The new photo goes under a "profiles" path, not the gallery path the old one came from.
    EXPECT_THAT(photoLink(), ::testing::HasSubstr("profiles"));
    // The editor shows the new photo once the record has come back.
    ASSERT_TRUE(pumpUntil([&] {
      // Matches a CachedNetworkImage whose URL is the link currently in the record.
      return find::byWidgetPredicate("new photo",
                                     [&](const Widget& w) {
                                       auto* image = dynamic_cast<const CachedNetworkImage*>(&w);
                                       return image != nullptr &&
                                              image->props.imageUrl == photoLink();
                                     })
          .exists();
    }));
    EXPECT_TRUE(uncaught().empty());
    // A successful replacement shows no snackbar at all.
    EXPECT_FALSE(snackBarsOf(tester()).current);
    userStream.cancel();
  }
}

TEST_F(OwnProfileTest, APhotoWhoseUploadFailsKeepsTheOldPhotoAndLink) {
  const std::string old = stored("old");
  signIn({{fields::kUserPhotoLink, old}});
  showScreen(make<EditProfileScreen>());
  // Nothing is ever written at this path, so the upload fails after the pick.
  picked = backend().dir() / "vanished.png";  // chosen, then gone before the upload reads it

  tester().tap(find::byKey(valueKey("edit_profile_photo")));
  pickInSheet();
  ASSERT_TRUE(pumpUntil([&] { return snackBarsOf(tester()).current.has_value(); }));
  ASSERT_TRUE(backToEditor());
  EXPECT_EQ(snackBarsOf(tester()).currentText(), kFailure);
  // The failure snackbar uses the error background colour, not just the failure text.
  EXPECT_EQ(snackBarsOf(tester()).current->bar->props.backgroundColor, kMessageErrorColor);
  // The record and the old file are untouched when the upload fails.
  EXPECT_EQ(photoLink(), old);
  EXPECT_TRUE(fileExists(old));
  EXPECT_EQ(uncaught().size(), 1u);  // and on to crash reporting
}

// --- The gallery -----------------------------------------------------------------------------

TEST_F(OwnProfileTest, OnlyTheNineSlotKeysFillCards) {
  struct Case {
    const char* name;
    std::optional<backend::Map> gallery;
    std::vector<int> filled;
  };
  // Only image_0, image_4 and image_8 count: "image_9" lies past the nine slots and "foo" is not a
  // slot key. Every case must still build all kSlots cards.
  const std::string link = stored("a");
  const Case cases[] = {
      {"no map", std::nullopt, {}},
      {"empty map", backend::Map{}, {}},
      {"mixed keys",
       backend::Map{{"image_0", link},
                    {"image_4", link},
                    {"image_8", link},
                    {"image_9", link},
                    {"foo", link}},
       {0, 4, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend::Map fields;
    if (c.gallery) fields.set(fields::kUserGallery, *c.gallery);
    // Uses the backend sign-in directly, without the fixture's signIn, so there is no subscription
    // to cancel between rounds.
    backend().signIn("me", fields);
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<Scaffold>({.body = make<UserGallery>()}));
    std::vector<int> filled;
    for (int i = 0; i < UserGallery::kSlots; ++i) {
      ASSERT_TRUE(card(i).exists());
      if (cardFilled(i)) filled.push_back(i);
    }
    EXPECT_EQ(filled, c.filled);
  }
}

TEST_F(OwnProfileTest, GallerySlotsAreFilledReplacedAndEmptiedOneByOne) {
  enum class Action { fillByCard, fillByButton, replace, empty, cancelEmpty };
  struct Case {
    const char* name;
    Action action;
    bool oldFileGone;
  };
  const Case cases[] = {
      {"fill an empty slot by its card", Action::fillByCard, false},
      {"fill an empty slot by its button", Action::fillByButton, false},
      {"replace", Action::replace, false},
      {"replace a slot whose file is gone", Action::replace, true},
      {"empty", Action::empty, false},
      {"empty a slot whose file is gone", Action::empty, true},
      {"cancel emptying", Action::cancelEmpty, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = stored("first");
    const std::string fourth = stored("fourth");
    const std::string last = stored("last");
    signIn({{fields::kUserGallery,
             backend::Map{{"image_0", first}, {"image_4", fourth}, {"image_8", last}}}});
    if (c.oldFileGone) removeFile(fourth);
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<EditProfileScreen>());
    const bool filling = c.action == Action::fillByCard || c.action == Action::fillByButton;
    // Filling works on slot 3, which starts empty, and every other action works on slot 4, which
    // holds `fourth`.
    const int index = filling ? 3 : 4;

    switch (c.action) {
      case Action::fillByCard:
      case Action::replace:
        tester().tap(card(index));
        pickInSheet();
        // For fillByCard this waits for slot 3 to get any link. For replace it waits for slot 4 to
        // hold a link other than `fourth`.
        ASSERT_TRUE(pumpUntil([&] { return slot(index) && *slot(index) != fourth; }));
        break;
      case Action::fillByButton:
        tester().tap(find::byKey(valueKey("gallery_button_3")));
        pickInSheet();
        ASSERT_TRUE(pumpUntil([&] { return slot(index).has_value(); }));
        break;
      case Action::empty:
      case Action::cancelEmpty:
        // The button of a filled slot asks before deleting. Tapping DELETE removes the slot, and
        // CANCEL must leave both the record and the file as they were.
        tester().tap(find::byKey(valueKey("gallery_button_4")));
        ASSERT_TRUE(pumpUntilFound(find::text("This photo will be deleted.")));
        tester().tap(find::text(c.action == Action::empty ? "DELETE" : "CANCEL"));
        if (c.action == Action::empty) {
          // Only DELETE changes the record, so only that branch waits for the slot to go.
          ASSERT_TRUE(pumpUntil([&] { return !slot(index); }));
        }
        break;
    }
    ASSERT_TRUE(backToEditor());
    // The grid follows the record; the other slots keep what they held, nothing moves up.
    ASSERT_TRUE(pumpUntil([&] { return cardFilled(index) == slot(index).has_value(); }));
    EXPECT_EQ(slot(0), first);
    EXPECT_EQ(slot(8), last);
    if (filling) {
      EXPECT_EQ(slot(4), fourth);
    }
    // Slots 1, 2, 5, 6 and 7 stay empty, so filling or emptying one slot never shifts the others
    // into gaps.
    for (int i : {1, 2, 5, 6, 7})
      EXPECT_FALSE(slot(i)) << i;
    if (c.action == Action::cancelEmpty) {
      EXPECT_EQ(slot(4), fourth);
      EXPECT_TRUE(fileExists(fourth));
    } else if (!filling) {
      // After a replace or an empty, the old fourth file is gone, whether the flow deleted it or
      // it was removed beforehand.
      EXPECT_FALSE(fileExists(fourth));
    }
    // Any new link in the slot must point at a stored file under a "gallery" path.
    if (slot(index) && *slot(index) != fourth) {
      EXPECT_TRUE(fileExists(*slot(index)));
      EXPECT_THAT(*slot(index), ::testing::HasSubstr("gallery"));
    }
    EXPECT_TRUE(uncaught().empty());
    EXPECT_FALSE(snackBarsOf(tester()).current);
    userStream.cancel();
  }
}

TEST_F(OwnProfileTest, AGalleryUploadThatFailsLeavesTheSlotAsItWas) {
  // Index 2 is an empty slot and index 4 a filled one. A failed upload must leave each as it was.
  for (const int index : {2, 4}) {
    SCOPED_TRACE(index);
    const std::string fourth = stored("fourth");
    signIn({{fields::kUserGallery, backend::Map{{"image_4", fourth}}}});
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<EditProfileScreen>());
    picked = backend().dir() / "vanished.png";
    tester().tap(card(index));
    pickInSheet();
    ASSERT_TRUE(pumpUntil([&] { return snackBarsOf(tester()).current.has_value(); }));
    ASSERT_TRUE(backToEditor());
    EXPECT_EQ(snackBarsOf(tester()).currentText(), kFailure);
    EXPECT_EQ(slot(4), fourth);
    EXPECT_TRUE(fileExists(fourth));
    if (index == 2) {
      EXPECT_FALSE(slot(2));
    }
    EXPECT_EQ(uncaught().size(), 1u);
    // Clears the snackbar so the next round's wait for a snackbar does not see this one.
    scaffoldMessengerKey.currentState()->clearSnackBars();
    userStream.cancel();
  }
}

// --- SAVE ------------------------------------------------------------------------------------

TEST_F(OwnProfileTest, AnUnknownStoredGenderStartsUnchosenAndSaveAsksForOne) {
  // Neither an empty gender nor "Other" is among the dropdown's entries, so the editor starts with
  // no gender chosen.
  for (const char* storedGender : {"", "Other"}) {
    SCOPED_TRACE(storedGender);
    signIn({{fields::kUserGender, storedGender}, {fields::kUserBio, "Hi"}});
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<EditProfileScreen>());
    EXPECT_FALSE(find::byType<EditProfileScreen>().state<EditProfileScreenState>().gender());
    EXPECT_TRUE(find::text("Select gender").exists());
    tester().tap(find::byKey(valueKey("edit_profile_save")));
    tester().pumpAndSettle();
    EXPECT_TRUE(find::text("Please select your gender").exists());
    // Waiting after the message shows that SAVE wrote nothing and pushed no profile screen.
    settle();
    EXPECT_EQ(me().find(fields::kUserGender)->asString(), storedGender);
    EXPECT_EQ(routesOf(tester()).count(), 1u);
    userStream.cancel();
  }
}

TEST_F(OwnProfileTest, GenderEntriesAddTheTranslationOutsideEnglish) {
  struct Case {
    const char* language;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"en", {"Male", "Female", "Transgender"}},
      {"th", {"Male - ชาย", "Female - หญิง", "Transgender - คนข้ามเพศ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The language is stored before the editor is shown, so the editor builds its labels in that
    // language.
    auto prefs = screen.await(packages::os::SharedPreferences::getInstance());
    screen.await(prefs->setString("language", c.language));
    signIn({{fields::kUserGender, "Male"}});
    tester().pumpWidget(make<SizedBox>({}));
    showScreen(make<EditProfileScreen>());
    const auto& dropdown =
        find::byKey(valueKey("edit_profile_gender")).widget<DropdownButtonFormField<std::string>>();
    std::vector<std::string> labels;
    // Assumes each dropdown item's child is a Text.
    for (const auto& item : dropdown.props.items)
      labels.push_back(std::dynamic_pointer_cast<const Text>(item.child)->props.data);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(dropdown.props.value, std::optional<std::string>("Male"));
    userStream.cancel();
  }
}

// SAVE refuses an empty bio. Otherwise it trims the bio, and also trims the stored school and job
// title that the form never edited.
TEST_F(OwnProfileTest, SaveStoresTrimmedTextsAndOffersTheOwnProfile) {
  signIn({{fields::kUserGender, "Male"},
          {fields::kUserBio, "old"},
          {fields::kUserSchool, "  Chula  "},
          {fields::kUserJobTitle, " Chef"}});
  showScreen(make<EditProfileScreen>());

  // An empty bio is refused first.
  tester().enterText(find::byKey(valueKey("edit_profile_bio")), "");
  tester().tap(find::byKey(valueKey("edit_profile_save")));
  tester().pumpAndSettle();
  EXPECT_TRUE(find::text("Please write your bio").exists());
  settle();
  EXPECT_EQ(me().find(fields::kUserBio)->asString(), "old");

  tester().enterText(find::byKey(valueKey("edit_profile_bio")), "  Cooking and cats \n");
  // Scrolls the form up so the gender dropdown is on screen for the tap.
  tester().drag(find::byType<SingleChildScrollView>().first(), {0, -400});
  tester().pumpAndSettle();
  tester().tap(find::byKey(valueKey("edit_profile_gender")));
  tester().pumpAndSettle();
  // With the menu open, "Female" can match more than once, so this taps the last match.
  tester().tap(find::text("Female").last());
  tester().pumpAndSettle();
  tester().tap(find::byKey(valueKey("edit_profile_save")));
  ASSERT_TRUE(pumpUntilFound(find::text("Profile updated successfully")));
  const backend::Map saved = me();
  EXPECT_EQ(saved.find(fields::kUserBio)->asString(), "Cooking and cats");
  EXPECT_EQ(saved.find(fields::kUserGender)->asString(), "Female");
  EXPECT_EQ(saved.find(fields::kUserSchool)->asString(), "Chula");
  EXPECT_EQ(saved.find(fields::kUserJobTitle)->asString(), "Chef");

  // OK opens the own profile over the editor, and popping it returns to the editor.
  tester().tap(find::text("OK"));
  ASSERT_TRUE(pumpUntilFound(find::byType<ProfileScreen>()));
  EXPECT_EQ(routesOf(tester()).count(), 2u);  // over the editor
  const ProfileScreen& profile = find::byType<ProfileScreen>().widget<ProfileScreen>();
  EXPECT_FALSE(profile.props.showLikeButtons);
  EXPECT_FALSE(profile.props.hideChatButton);
  navigatorKey.currentState()->maybePop();
  ASSERT_TRUE(pumpUntil([&] { return routesOf(tester()).count() == 1; }));
  EXPECT_TRUE(find::byType<EditProfileScreen>().exists());
}

}  // namespace
}  // namespace app
