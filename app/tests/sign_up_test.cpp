// Sign-up over the real store: the order of the checks, the age rule around 29 February, what
// a created account holds and where it leads, and a failed sign-up leaving nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "dialogs/scaffold_message.h"
#include "models/user_model.h"
#include "screens/route_targets.h"
#include "screens/sign_in_screen.h"
#include "screens/sign_up_screen.h"
#include "screens/verification_pin_set_screen.h"
#include "support/screen_fixture.h"
#include "tests/picked_photo.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/input/editable_text.h"
#include "toolkit/painting/bitmap.h"
#include "toolkit/shell/snack_bar.h"
#include "toolkit/testing/shell_readers.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/image_source_sheet.h"
#include "widgets/progress.h"

namespace app {
namespace {

namespace chr = std::chrono;
namespace fs = std::filesystem;
using namespace toolkit;

// The number every screen opened without an argument gets; the created-account test expects it
// stored unchanged in the user document.
constexpr const char* kPhone = "+66812345678";

// Each test first calls open(), then drives the screen through form() and these helpers; the home
// and update-location destinations are replaced by plain text for as long as the fixture lives.
class SignUpScreenTest : public testing::ScreenTest {
 protected:
  void open(std::string phone = kPhone,
            std::function<chr::year_month_day()> today = UserModel::localToday) {
    // The placeholder asset is copied into the backend's folder so setPhoto has a real file to
    // upload; overwrite_existing lets open() run again within one test, as the failure test does
    // once per case.
    photo = backend().dir() / "me.png";
    fs::copy_file(fs::path(ORVELLA_APP_ASSETS_DIR) / "images/user_placeholder.png", photo,
                  fs::copy_options::overwrite_existing);
    showScreen(make<SignUpScreen>({.phoneNumber = std::move(phone), .today = std::move(today)}));
  }
  // The state is looked up afresh on each call, so it follows the new screen after open() rebuilds
  // it.
  SignUpScreenState& form() { return find::byType<SignUpScreen>().state<SignUpScreenState>(); }
  // Name and bio carry surrounding spaces so the created-account test can see them trimmed ("  Ada
  // Lovelace " is stored as "Ada Lovelace"); the gender control opens a choice list that must
  // settle before the last "Female" match is tapped.
  void fill() {
    tester().enterText(find::byKey(valueKey("sign_up_fullname")), "  Ada Lovelace ");
    tester().enterText(find::byKey(valueKey("sign_up_bio")), " Hello there ");
    tester().tap(find::byKey(valueKey("sign_up_gender")));
    tester().pumpAndSettle();
    tester().tap(find::text("Female").last());
    tester().pumpAndSettle();
  }
  // Only one pump follows the tap, so a refusal shown straight away can be read, while work that
  // finishes later needs pumpUntil.
  void create() {
    tester().tap(find::byKey(valueKey("sign_up_create")));
    tester().pump();
  }
  // What the current snack bar showed; the tests tell the refusals apart by text, colour and
  // duration (5 or 7 seconds).
  struct Shown {
    std::string text;
    std::optional<Color> color;
    Duration duration{};
  };
  // No current snack bar gives nullopt, which the order test reads as "no message".
  std::optional<Shown> message() {
    const auto queue = snackBarsOf(tester());
    if (!queue.current) return std::nullopt;
    return Shown{queue.current->text, queue.current->bar->props.backgroundColor,
                 queue.current->bar->props.duration};
  }
  // Dismisses the message on screen and those waiting.
  void clearMessages() {
    scaffoldMessengerKey.currentState()->clearSnackBars();
    // The one-second pump lets the dismissal run before the next case reads message().
    tester().pump(chr::seconds(1));
  }

  // What the field under `key` holds.
  std::string typed(const std::string& key) {
    return find::descendant({find::byKey(valueKey(key)), find::byType<EditableText>()})
        .widget<EditableText>()
        .props.controller->text();
  }

  // A missing uploads folder counts as zero, since the recursive iterator would throw on a path
  // that does not exist; only regular files are counted, not the folders beneath.
  int storedFiles() {
    int count = 0;
    if (!fs::exists(backend().dir() / "files" / "uploads")) return 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(backend().dir() / "files" / "uploads")) {
      count += entry.is_regular_file();
    }
    return count;
  }

  fs::path photo;
  ScopedRouteTargets targets{{.home = [] { return make<Text>({.data = "home"}); },
                              .updateLocation = [] { return make<Text>({.data = "location"}); }}};
};

// Each case meets one more condition than the one before, so the expected message is that of the
// first unmet check: photo, then agreement, then age, and only then the form's own validators. In
// "nothing given" the birthday is adult, yet the photo refusal still wins.
TEST_F(SignUpScreenTest, ChecksComeInOrderAndTheFirstRefusalEndsTheAction) {
  open();
  const chr::year_month_day today = UserModel::localToday();
  struct Case {
    std::string name;
    bool photo, agree, adult, filled;
    std::optional<Shown> expected;  // unset: no message
  };
  const Color red = kMessageErrorColor;
  const Case cases[] = {
      {"nothing given", false, false, true, false,
       Shown{"Please select your profile photo", red, chr::seconds(5)}},
      {"no agreement", true, false, false, false,
       Shown{"You must agree to our Privacy Policy", red, chr::seconds(5)}},
      {"too young", true, true, false, false,
       Shown{"Only people aged 18 and over are allowed to create an account.", red,
             chr::seconds(7)}},
      {"empty form", true, true, true, false, std::nullopt},
  };
  // State carries from case to case: a set photo stays and agreement stays ticked, so each case
  // builds on the last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearMessages();
    tester().pumpAndSettle();
    if (c.photo) form().setPhoto(photo);
    // A tap toggles the box, so it is tapped only while unticked; tapping it again would untick
    // it.
    if (c.agree && !find::byKey(valueKey("sign_up_agree")).widget<Checkbox>().props.value) {
      tester().tap(find::byKey(valueKey("sign_up_agree_label")));
    }
    // Counting 18 years back from today passes, while counting from tomorrow leaves the user a day
    // short; with today 10 May 2028, that gives 10 May 2010 against 11 May 2010.
    form()._updateUserBithdayInfo(SignUpScreenState::yearsBefore(
        c.adult ? today : chr::year_month_day{chr::sys_days(today) + chr::days(1)}, 18));
    tester().pump();
    create();
    const auto shown = message();
    // Asserting presence first keeps the field checks from reading an empty optional.
    ASSERT_EQ(shown.has_value(), c.expected.has_value());
    if (shown) {
      EXPECT_EQ(shown->text, c.expected->text);
      EXPECT_EQ(shown->color, c.expected->color);
      EXPECT_EQ(shown->duration, c.expected->duration);
    }
  }
  // The form's own checks showed under their fields, and nothing was written.
  EXPECT_TRUE(find::text("Please enter your full name").exists());
  EXPECT_TRUE(find::text("Please select your gender").exists());
  EXPECT_TRUE(find::text("Please write your bio").exists());
  EXPECT_TRUE(backend().idsIn("Users").empty());
}

TEST_F(SignUpScreenTest, On29FebruaryTheEighteenthBirthdayBefore1MarchCounts) {
  const chr::year_month_day leapDay{chr::year{2028}, chr::February, chr::day{29}};
  // Today is fixed through open()'s parameter, so the leap-day rule does not depend on the real
  // clock.
  open(kPhone, [leapDay] { return leapDay; });
  // The start value is 28 February 2010: there was no 29 February that year.
  EXPECT_EQ(form().birthday(), (chr::year_month_day{chr::year{2010}, chr::February, chr::day{28}}));
  form().setPhoto(photo);
  tester().tap(find::byKey(valueKey("sign_up_agree_label")));
  tester().pump();
  // A birthday on 1 March 2010 is a day short of eighteen.
  form()._updateUserBithdayInfo({chr::year{2010}, chr::March, chr::day{1}});
  create();
  ASSERT_TRUE(message().has_value());
  // The 7-second duration marks the age refusal, as opposed to the 5-second ones.
  EXPECT_EQ(message()->duration, chr::seconds(7));
  // The start value passes: only the form is left to fill in.
  clearMessages();
  form()._updateUserBithdayInfo({chr::year{2010}, chr::February, chr::day{28}});
  tester().pump(chr::seconds(1));
  EXPECT_TRUE(find::text("2010-02-28").exists());
  create();
  // With no message the age check has passed, and the field validators speak instead.
  EXPECT_FALSE(message().has_value());
  EXPECT_TRUE(find::text("Please enter your full name").exists());
}

TEST_F(SignUpScreenTest, ACreatedAccountHoldsTheFormAndLeadsToThePinAsTheOnlyRoute) {
  open();
  form().setPhoto(photo);
  // This test taps the box itself rather than its label; either ticks agreement.
  tester().tap(find::byKey(valueKey("sign_up_agree")));
  fill();
  // The date is stored as three numbers: day 7, month 5, year 1990.
  form()._updateUserBithdayInfo({chr::year{1990}, chr::May, chr::day{7}});
  create();
  // Creation is asynchronous, so the test polls; a single route means the PIN screen replaced
  // everything, which fits the missing back arrow.
  ASSERT_TRUE(pumpUntil([&] {
    return find::byType<VerificationPinSetScreen>().exists() && routesOf(tester()).count() == 1;
  }));
  EXPECT_FALSE(find::byType<VerificationPinSetScreen>()
                   .widget<VerificationPinSetScreen>()
                   .props.showBackArrow);
  EXPECT_EQ(snackBarsOf(tester()).currentText(), "Your account has been created successfully!");

  const std::vector<std::string> ids = backend().idsIn("Users");
  ASSERT_EQ(ids.size(), 1u);
  const backend::Map doc = *backend().read("Users/" + ids[0]);
  EXPECT_EQ(doc.find(fields::kUserFullname)->asString(), "Ada Lovelace");
  EXPECT_EQ(doc.find(fields::kUserBio)->asString(), "Hello there");
  EXPECT_EQ(doc.find(fields::kUserGender)->asString(), "Female");
  EXPECT_EQ(doc.find(fields::kUserPhoneNumber)->asString(), kPhone);
  EXPECT_EQ(doc.find(fields::kUserBirthDay)->asInteger(), 7);
  EXPECT_EQ(doc.find(fields::kUserBirthMonth)->asInteger(), 5);
  EXPECT_EQ(doc.find(fields::kUserBirthYear)->asInteger(), 1990);
  // School is not on the form and is stored as an empty string.
  EXPECT_EQ(doc.find(fields::kUserSchool)->asString(), "");
  // The held user is the account just created, under the same document id.
  EXPECT_EQ(UserModel::instance().user().userId, ids[0]);
  // The one stored file is the uploaded profile photo.
  EXPECT_EQ(storedFiles(), 1);
}

TEST_F(SignUpScreenTest, AFailedSignUpLeavesNoAccountAndGivesTheFormBack) {
  struct Case {
    std::string name;
    std::string phone;
    bool photoExists;
  };
  const Case cases[] = {
      {"number too short for the account's code", "+668123", true},
      {"photo cannot be uploaded", kPhone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Showing an empty box first drops the previous case's screen, so open() builds a fresh form.
    tester().pumpWidget(make<SizedBox>({}));
    open(c.phone);
    // "gone.png" is never created, so the upload of the photo fails.
    form().setPhoto(c.photoExists ? photo : backend().dir() / "gone.png");
    tester().tap(find::byKey(valueKey("sign_up_agree")));
    fill();
    create();
    ASSERT_TRUE(pumpUntil([&] {
      return snackBarsOf(tester()).currentText() == "Something went wrong. Please try again.";
    }));
    tester().pump();
    // The form is back with what was typed; no document and no uploaded photo remain.
    EXPECT_FALSE(find::byType<Processing>().exists());
    EXPECT_TRUE(find::byType<SignUpScreen>().exists());
    EXPECT_TRUE(backend().idsIn("Users").empty());
    EXPECT_EQ(storedFiles(), 0);
    clearMessages();
  }
  // Takes the errors the two failed sign-ups recorded.
  tester().takeErrors();
}

TEST_F(SignUpScreenTest, APickedFileThatIsNoPictureIsRefusedAndTheFormKeepsWhatWasTyped) {
  open();
  testing::PickedPhoto picked(tester(), backend().dir() / "notes.jpg", colors::white);
  // The file keeps its .jpg name but holds text, so the pick is refused on its content.
  std::ofstream(picked.file(), std::ios::trunc) << "Day 1: the beach.\n";
  fill();
  tester().tap(find::byKey(valueKey("sign_up_photo")));
  ASSERT_TRUE(pumpUntilFound(find::text("Gallery")));
  tester().tap(find::text("Gallery"));
  ASSERT_TRUE(pumpUntilFound(find::text("This file is not an image. Please choose a photo.")));
  tester().tap(find::text("OK"));
  ASSERT_TRUE(pumpUntil(
      [&] { return !find::text("This file is not an image. Please choose a photo.").exists(); }));
  EXPECT_FALSE(form().photo().has_value());
  EXPECT_TRUE(find::text("Gallery").exists()) << "the sheet stays for another choice";
  EXPECT_EQ(typed("sign_up_fullname"), "  Ada Lovelace ");
  EXPECT_EQ(typed("sign_up_bio"), " Hello there ");

  // The same pick once the file is a picture: taken, and the sheet closes.
  Bitmap picture(8, 8);
  picture.fill(colors::white);
  // PNG bytes written under the same .jpg name are accepted, so the check goes by content, not by
  // extension.
  picture.writePng(picked.file().string());
  tester().tap(find::text("Gallery"));
  ASSERT_TRUE(pumpUntil([&] { return form().photo().has_value(); }));
  EXPECT_EQ(*form().photo(), picked.file());
}

TEST_F(SignUpScreenTest, SignOutEndsOnSignInAsTheOnlyRoute) {
  open();
  // Signing out must replace every route, leaving the sign-in screen alone on the stack.
  tester().tap(find::byKey(valueKey("sign_up_sign_out")));
  ASSERT_TRUE(pumpUntil(
      [&] { return find::byType<SignInScreen>().exists() && routesOf(tester()).count() == 1; }));
}

}  // namespace
}  // namespace app
