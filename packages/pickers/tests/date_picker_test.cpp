/*
 * Widget tests of showWheelDatePicker. The fixture opens the picker with the given bounds and
 * starting date, a "yyyy-MMMM-dd" layout and a DONE button, and records in order every onChanged
 * date and every confirm, cancel and close event. It also watches the pushed route's result, so
 * each test can check both the callbacks and the value the picker returns.
 */
#include "packages/pickers/date_picker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "picker_app.h"
#include "toolkit/async/error.h"
#include "toolkit/testing/widget_tester.h"

namespace packages::pickers {
namespace {

using namespace std::chrono;
using namespace toolkit;
using ::testing::ElementsAre;

// Builds a std::chrono year_month_day from plain numbers.
constexpr Date d(int y, unsigned m, unsigned day) {
  return year{y} / month{m} / std::chrono::day{day};
}

// Opens the birthday picker of the sign-up form and records every callback.
class DatePickerTest : public ::testing::Test {
 protected:
  void open(Date min, Date max, Date current) {
    tester.pumpWidget(app.app());
    auto pushed = showWheelDatePicker(
        app.context(),
        {.minDate = min,
         .maxDate = max,
         .currentDate = current,
         .format = "yyyy-MMMM-dd",
         .titleBar = {.confirmText = "DONE",
                      .confirmStyle = {.fontSize = 18, .weight = FontWeight::bold}},
         .callbacks = {
             .onChanged = [this](Date date) { changes.push_back(date); },
             .onConfirm = [this](Date date) { events.push_back("confirm " + text(date)); },
             .onCancel = [this] { events.push_back("cancel"); },
             .onClose = [this] { events.push_back("close"); },
         }});
    // watch records whether the picker's result has completed and with what value.
    result = pickers_test::watch(pushed.result);
    tester.pumpAndSettle();
  }

  // Formats a date without padding, so the confirm event reads "confirm 2008-12-16".
  static std::string text(Date date) {
    return std::to_string(static_cast<int>(date.year())) + "-" +
           std::to_string(static_cast<unsigned>(date.month())) + "-" +
           std::to_string(static_cast<unsigned>(date.day()));
  }

  void tapText(const std::string& s) {
    tester.tap(find::text(s));
    tester.pumpAndSettle();
  }

  WidgetTester tester{{.surfaceSize = {500, 760}}};
  pickers_test::PickerApp app;
  std::vector<Date> changes;
  std::vector<std::string> events;
  std::shared_ptr<pickers_test::Outcome<std::optional<Date>>> result;
};

TEST_F(DatePickerTest, ShowsTheInitialDateWithEnglishMonthsAndConfirmsIt) {
  open(d(1920, 1, 1), d(2026, 12, 16), d(2008, 12, 16));
  EXPECT_THAT(find::text("2008"), findsOneWidget());
  EXPECT_THAT(find::text("December"), findsOneWidget());
  EXPECT_THAT(find::text("16"), findsOneWidget());
  tapText("DONE");
  // The confirm callback fires before the close callback, and the result holds the confirmed date.
  EXPECT_THAT(events, ElementsAre("confirm 2008-12-16", "close"));
  ASSERT_TRUE(result->completed);
  EXPECT_EQ(result->value, d(2008, 12, 16));
  EXPECT_THAT(find::text("DONE"), findsNothing());
  // Confirming without turning a wheel reports no change.
  EXPECT_TRUE(changes.empty());
}

TEST_F(DatePickerTest, EveryTurnIsReportedAndCancelKeepsNothing) {
  open(d(1920, 1, 1), d(2026, 12, 16), d(2008, 12, 16));
  tapText("2010");  // two rows below the selected year
  tapText("October");
  // Dragging the day wheel up by two rows brings the day two on into the middle.
  tester.drag(find::text("16"), {0, -80});
  tester.pumpAndSettle();
  // Each turn is reported once, in order. The -80 px drag on the day wheel is two rows at the
  // wheel's default 40 px row height, so 16 becomes 18.
  EXPECT_THAT(changes, ElementsAre(d(2010, 12, 16), d(2010, 10, 16), d(2010, 10, 18)));
  tapText("Cancel");
  EXPECT_THAT(events, ElementsAre("cancel", "close"));
  ASSERT_TRUE(result->completed);
  EXPECT_EQ(result->value, std::nullopt);
}

TEST_F(DatePickerTest, WheelsStopAtTheBounds) {
  // The picker starts at 31 December 2025, with a maximum of 15 June 2026.
  open(d(1920, 1, 1), d(2026, 6, 15), d(2025, 12, 31));
  tapText("2026");
  // December 31st does not exist yet in 2026: the date moves back to the latest allowed one.
  EXPECT_THAT(changes, ElementsAre(d(2026, 6, 15)));
  // The wheels offer nothing past the maximum.
  EXPECT_THAT(find::text("2027"), findsNothing());
  EXPECT_THAT(find::text("July"), findsNothing());
  // "16" is absent because the day wheel ends at 15 in June 2026.
  EXPECT_THAT(find::text("16"), findsNothing());
  // Dragging 200 px up past the last year is clamped, so no further change is reported.
  tester.drag(find::text("2026"), {0, -200});  // past the last year
  tester.pumpAndSettle();
  EXPECT_THAT(changes, ElementsAre(d(2026, 6, 15)));
  tapText("DONE");
  EXPECT_EQ(result->value, d(2026, 6, 15));
}

TEST_F(DatePickerTest, ClosingOutsideCountsAsCancel) {
  open(d(1920, 1, 1), d(2026, 12, 16), d(2008, 12, 16));
  tester.tapAt({250, 40});  // the barrier above the sheet
  tester.pumpAndSettle();
  EXPECT_THAT(events, ElementsAre("cancel", "close"));
  EXPECT_EQ(result->value, std::nullopt);
}

// A format with only two fields, and a minimum after the maximum, both throw before anything is
// shown.
TEST(DatePickerOptions, BadOptionsFailBeforeOpening) {
  WidgetTester tester;
  pickers_test::PickerApp app;
  tester.pumpWidget(app.app());
  EXPECT_THROW(showWheelDatePicker(app.context(), {.format = "yyyy-MM"}), Error);
  EXPECT_THROW(
      showWheelDatePicker(app.context(), {.minDate = d(2020, 1, 1), .maxDate = d(2019, 1, 1)}),
      Error);
  tester.pumpAndSettle();
  // Only the app's own route remains, so neither failed call pushed a picker.
  EXPECT_EQ(app.nav().routes().size(), 1u);
}

}  // namespace
}  // namespace packages::pickers
