/*
 * Widget tests of CountryCodePicker inside a PickerApp on a 500 by 760 surface. The fixture pumps
 * a picker that starts at "US" and records the dial code of every country passed to onChanged.
 * Helpers open the dialog by tapping the "+1" label and type into its search field. The tests
 * cover the initial label, search in English and Thai, names in the app language, and closing
 * without a choice.
 */
#include "packages/pickers/country_code_picker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picker_app.h"
#include "toolkit/input/text_field.h"
#include "toolkit/testing/widget_tester.h"

namespace packages::pickers {
namespace {

using namespace toolkit;

// The phone-number screen's prefix: starts at "US", remembers what the dialog chose.
class CountryCodePickerTest : public ::testing::Test {
 protected:
  void show() {
    tester.pumpWidget(app.app(make<CountryCodePicker>({
        .initialSelection = "US",
        .onChanged = [this](const Country& c) { chosen.push_back(c.dialCode); },
    })));
    tester.pumpAndSettle();
  }
  void openDialog() {
    // The dialog is opened through the label text, which contains "+1" only while the United
    // States is selected.
    tester.tap(find::textContaining("+1"));
    tester.pumpAndSettle();
    ASSERT_THAT(find::text("Select Country"), findsOneWidget());
  }
  void search(const std::string& query) {
    tester.enterText(find::byType<TextField>(), query);
    tester.pumpAndSettle();
  }

  WidgetTester tester{{.surfaceSize = {500, 760}}};
  pickers_test::PickerApp app;
  std::vector<std::string> chosen;
};

TEST_F(CountryCodePickerTest, StartsWithTheUnitedStates) {
  show();
  EXPECT_THAT(find::text("🇺🇸 +1"), findsOneWidget());
}

TEST_F(CountryCodePickerTest, FindsThailandInEnglishOrThaiAndYieldsItsCode) {
  for (const char* query : {"Thailand", "ไทย"}) {
    SCOPED_TRACE(query);
    // Each query starts from a cleared record and a freshly pumped picker, so both loop passes
    // begin at "+1".
    chosen.clear();
    show();
    openDialog();
    search(query);
    ASSERT_THAT(find::text("Thailand"), findsOneWidget());
    // The search narrows the list, so the initial country is no longer shown.
    EXPECT_THAT(find::text("United States"), findsNothing());
    tester.tap(find::text("Thailand"));
    tester.pumpAndSettle();
    EXPECT_THAT(chosen, ::testing::ElementsAre("+66"));
    EXPECT_THAT(find::text("Select Country"), findsNothing());
    // After the choice, the label shows the chosen flag and dial code.
    EXPECT_THAT(find::text("🇹🇭 +66"), findsOneWidget());
  }
}

TEST_F(CountryCodePickerTest, NamesCountriesInTheAppLanguage) {
  // The Thai locale shows the Thai name. Switching to "kh" while the dialog is open rebuilds the
  // list with the Khmer name.
  tester.setLocales({{"th", "TH"}});
  show();
  openDialog();
  search("thai");
  EXPECT_THAT(find::text("ไทย"), findsOneWidget());
  tester.setLocales({{"kh"}});
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("ថៃ"), findsOneWidget());
}

TEST_F(CountryCodePickerTest, ClosingWithoutChoosingKeepsTheSelection) {
  show();
  openDialog();
  search("no such place");
  EXPECT_THAT(find::text("No country found"), findsOneWidget());
  tester.tapAt({5, 5});  // the barrier
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("Select Country"), findsNothing());
  // Dismissing the dialog never calls onChanged, and the label stays at the United States.
  EXPECT_TRUE(chosen.empty());
  EXPECT_THAT(find::text("🇺🇸 +1"), findsOneWidget());
}

}  // namespace
}  // namespace packages::pickers
