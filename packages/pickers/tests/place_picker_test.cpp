/*
 * Drives the place picker as a pushed page in a test app whose picker starts at Bangkok's
 * coordinates. It checks the place handed back when the user picks it through search or the
 * start-position card, and that closing hands back nothing. The route's result future is watched
 * so each test reads what the page popped with.
 */
#include "packages/pickers/place_picker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picker_app.h"
#include "toolkit/input/text_field.h"
#include "toolkit/testing/widget_tester.h"

namespace packages::pickers {
namespace {

using namespace toolkit;

// The passport screen: a page whose body is the picker, started at the stored position.
class PlacePickerTest : public ::testing::Test {
 protected:
  // Defaults to the system table; passing nullptr checks that the picker falls back to it on its
  // own.
  void open(const PlaceTable* table = &PlaceTable::system()) {
    tester.pumpWidget(app.app());
    auto pushed = app.nav().push<PickedPlace>(makePageRoute([table](BuildContext&) -> WidgetPtr {
      return make<Scaffold>({
          .appBar = make<AppBar>({.title = make<Text>({.data = "Travel"})}),
          .body = make<PlacePicker>({.initialLatitude = 13.7563,
                                     .initialLongitude = 100.5018,
                                     .languageCode = "en",
                                     .table = table}),
      });
    }));
    result = pickers_test::watch(pushed.result);
    // Settling finishes the push transition so the picker is on screen before the test acts.
    tester.pumpAndSettle();
  }

  void expectBangkok() {
    ASSERT_TRUE(result->completed);
    ASSERT_TRUE(result->value.has_value());
    const PickedPlace& p = *result->value;
    EXPECT_EQ(p.shortName, "Bangkok");
    EXPECT_EQ(p.locality, "Bangkok");
    EXPECT_EQ(p.cityName, "Bangkok");
    EXPECT_EQ(p.countryName, "Thailand");
    EXPECT_NEAR(p.latitude, 13.75, 1e-9);
    // 13.75 and 100 + 31/60 come from the table's +1345+10031, not the start position; one route
    // left means the picker page was popped.
    EXPECT_NEAR(p.longitude, 100 + 31 / 60.0, 1e-9);
    EXPECT_EQ(app.nav().routes().size(), 1u);
  }

  WidgetTester tester{{.surfaceSize = {500, 760}}};
  pickers_test::PickerApp app;
  std::shared_ptr<pickers_test::Outcome<std::optional<PickedPlace>>> result;
};

TEST_F(PlacePickerTest, SearchFindsBangkokAndReturnsIt) {
  open();
  tester.enterText(find::byType<TextField>(), "bangk");
  tester.pumpAndSettle();
  // Once there is a query, the nearby-places list is not shown.
  EXPECT_THAT(find::text("Nearby places"), findsNothing());
  tester.tap(find::text("Bangkok"));
  tester.pumpAndSettle();
  expectBangkok();
}

TEST_F(PlacePickerTest, MarksThePlaceAtTheStartPosition) {
  open();
  EXPECT_THAT(find::text("Bangkok, Thailand"), findsOneWidget());
  EXPECT_THAT(find::text("Nearby places"), findsOneWidget());
  tester.tap(find::text("Tap here to select this location"));
  tester.pumpAndSettle();
  expectBangkok();
}

TEST_F(PlacePickerTest, ClosingReturnsNothing) {
  open();
  tester.enterText(find::byType<TextField>(), "qqqqq");
  tester.pumpAndSettle();
  EXPECT_THAT(find::text("No results found"), findsOneWidget());
  tester.tap(find::byType<BackButton>());
  tester.pumpAndSettle();
  ASSERT_TRUE(result->completed);
  // Going back without a selection completes the future with nullopt instead of leaving it
  // pending.
  EXPECT_EQ(result->value, std::nullopt);
}

TEST_F(PlacePickerTest, ReadsTheSystemTableWhenGivenNone) {
  open(nullptr);
  EXPECT_THAT(find::text("Bangkok, Thailand"), findsOneWidget());
}

}  // namespace
}  // namespace packages::pickers
