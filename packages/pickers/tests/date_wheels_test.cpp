/*
 * Unit tests for the date-format parser, the text each wheel column shows, and DateWheels.
 * DateWheels holds a date inside a minimum and maximum and, when one part is set, clamps the other
 * parts to stay valid and in range.
 */
#include "packages/pickers/date_wheels.h"

#include <gtest/gtest.h>

#include "toolkit/async/error.h"

namespace packages::pickers {
namespace {

using namespace std::chrono;
using Part = DateColumn::Part;

constexpr Date d(int y, unsigned m, unsigned day) {
  return year{y} / month{m} / std::chrono::day{day};
}

TEST(DateFormat, ParsesFieldsInDisplayOrder) {
  EXPECT_EQ(
      parseDateFormat("yyyy-MMMM-dd"),
      (std::vector<DateColumn>{{Part::year, "yyyy"}, {Part::month, "MMMM"}, {Part::day, "dd"}}));
  EXPECT_EQ(parseDateFormat("d MMM yy"),
            (std::vector<DateColumn>{{Part::day, "d"}, {Part::month, "MMM"}, {Part::year, "yy"}}));
  // The rejected formats are: empty, no day, a repeated day, a three-letter year, a five-letter
  // month, a three-letter day, and two year fields.
  for (const char* bad : {"", "yyyy-MM", "yyyy-MM-dd-dd", "yyy-MM-dd", "yyyy-MMMMM-dd",
                          "yyyy-MM-ddd", "yyyy-MM-yy"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(parseDateFormat(bad), toolkit::Error);
  }
}

TEST(DateFormat, ColumnTextsUseEnglishMonthNames) {
  struct Case {
    DateColumn column;
    int value;
    const char* text;
  };
  for (const Case& c :
       {Case{{Part::year, "yyyy"}, 2008, "2008"}, Case{{Part::year, "yy"}, 2008, "08"},
        Case{{Part::month, "MMMM"}, 12, "December"}, Case{{Part::month, "MMM"}, 9, "Sep"},
        Case{{Part::month, "MM"}, 3, "03"}, Case{{Part::month, "M"}, 3, "3"},
        Case{{Part::day, "dd"}, 5, "05"}, Case{{Part::day, "d"}, 5, "5"}}) {
    EXPECT_EQ(columnText(c.column, c.value), c.text) << c.column.pattern;
  }
  // Month numbers outside 1 to 12 throw.
  EXPECT_THROW(englishMonthName(13), toolkit::Error);
}

TEST(DateWheels, OffersOnlyValuesWithinTheBounds) {
  // The sign-up birthday picker: 1 January 1920 up to today.
  DateWheels w(d(1920, 1, 1), d(2026, 6, 15), d(2008, 6, 15));
  EXPECT_EQ(w.first(Part::year), 1920);
  EXPECT_EQ(w.last(Part::year), 2026);
  EXPECT_EQ(w.first(Part::month), 1);
  EXPECT_EQ(w.last(Part::month), 12);
  // The last day follows the current month: June 2008 has 30 days.
  EXPECT_EQ(w.last(Part::day), 30);

  // Moving into the maximum's year narrows the month and day ranges to end at 15 June.
  w.set(Part::year, 2026);  // the maximum's year ends at its month and day
  EXPECT_EQ(w.last(Part::month), 6);
  EXPECT_EQ(w.last(Part::day), 15);
  // set returns whether the date changed: 7 is clamped to 6, which is already the month.
  EXPECT_FALSE(w.set(Part::month, 7));  // clamped to June: no change
  EXPECT_EQ(w.date(), d(2026, 6, 15));

  w.set(Part::year, 1920);
  w.set(Part::month, 1);
  EXPECT_EQ(w.first(Part::day), 1);
  // The day stays 15, since it is valid in January 1920 and not before the minimum.
  EXPECT_EQ(w.date(), d(1920, 1, 15));
}

TEST(DateWheels, TurningAWheelClampsTheOthers) {
  struct Case {
    const char* name;
    Date min, max, start;
    Part part;
    int value;
    Date expected;
  };
  // Each case sets one part on a fresh DateWheels. For example, year 2100 is clamped to 2026, and
  // 1 January 2026 is still within the bounds.
  const Case cases[] = {
      {"leap day to a common year", d(1920, 1, 1), d(2030, 1, 1), d(2024, 2, 29), Part::year, 2023,
       d(2023, 2, 28)},
      {"31st to a 30-day month", d(1920, 1, 1), d(2030, 1, 1), d(2020, 1, 31), Part::month, 4,
       d(2020, 4, 30)},
      {"year into the maximum's year past its date", d(1920, 1, 1), d(2026, 6, 15), d(2020, 12, 31),
       Part::year, 2026, d(2026, 6, 15)},
      {"year into the minimum's year before its date", d(1920, 5, 10), d(2026, 6, 15),
       d(1930, 3, 1), Part::year, 1920, d(1920, 5, 10)},
      {"year beyond the maximum", d(1920, 1, 1), d(2026, 6, 15), d(2000, 1, 1), Part::year, 2100,
       d(2026, 1, 1)},
      {"year before the minimum", d(1920, 1, 1), d(2026, 6, 15), d(2000, 1, 1), Part::year, 1800,
       d(1920, 1, 1)},
      {"day beyond the month", d(1920, 1, 1), d(2030, 1, 1), d(2021, 2, 1), Part::day, 31,
       d(2021, 2, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DateWheels w(c.min, c.max, c.start);
    w.set(c.part, c.value);
    EXPECT_EQ(w.date(), c.expected);
  }
}

TEST(DateWheels, StartsWithinTheBoundsAndRefusesBadBounds) {
  // A starting date after the maximum is clamped to the maximum, and one before the minimum to the
  // minimum. An invalid 30 February 2021 becomes the 28th.
  EXPECT_EQ(DateWheels(d(1920, 1, 1), d(2026, 6, 15), d(2030, 1, 1)).date(), d(2026, 6, 15));
  EXPECT_EQ(DateWheels(d(1920, 1, 1), d(2026, 6, 15), d(1900, 1, 1)).date(), d(1920, 1, 1));
  EXPECT_EQ(DateWheels(d(1920, 1, 1), d(2026, 6, 15), d(2021, 2, 30)).date(), d(2021, 2, 28));
  // A minimum after the maximum throws, and so does an invalid minimum date.
  EXPECT_THROW(DateWheels(d(2026, 1, 1), d(2020, 1, 1), d(2022, 1, 1)), toolkit::Error);
  EXPECT_THROW(DateWheels(d(2026, 2, 30), d(2027, 1, 1), d(2026, 3, 1)), toolkit::Error);
  // A single day is a valid range.
  DateWheels one(d(2020, 5, 5), d(2020, 5, 5), d(2020, 5, 5));
  // In a one-day range, setting any other day leaves the date unchanged.
  EXPECT_FALSE(one.set(Part::day, 6));
}

}  // namespace
}  // namespace packages::pickers
