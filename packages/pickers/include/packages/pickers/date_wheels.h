// The model behind the wheel date picker: which years, months and days the wheels offer between
// the bounds, how a turned wheel moves the date, and the column texts of a display format.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace packages::pickers {

using Date = std::chrono::year_month_day;

// One wheel of the display format: the part of the date it turns and the pattern of its texts.
struct DateColumn {
  enum class Part { year, month, day };
  Part part;
  std::string pattern;  // "yyyy", "yy", "MMMM", "MMM", "MM", "M", "dd", "d"
  friend bool operator==(const DateColumn&, const DateColumn&) = default;
};

// The wheels of a format such as "yyyy-MMMM-dd" or "dd MMM yyyy", in the order shown; other
// characters only separate. Throws toolkit::Error(format) for a format without exactly one year,
// one month and one day field, or with a field of an unknown length.
std::vector<DateColumn> parseDateFormat(std::string_view format);

// English month names, whatever the language of the app: "January", ...
const std::string& englishMonthName(unsigned month);  // 1..12; throws Error(range) otherwise

// The text of one value of a column: 2008 "yyyy" -> "2008", 12 "MMMM" -> "December", 5 "dd" ->
// "05".
std::string columnText(const DateColumn& column, int value);

// The date the wheels show, kept within [minDate, maxDate]. Every change clamps: turning the
// year of 29 February to a common year shows 28 February; a month past the maximum's month in
// the maximum's year shows the maximum's month.
class DateWheels {
 public:
  // Throws toolkit::Error(argument) for an invalid bound or minDate after maxDate; an invalid or
  // out-of-range initial date is clamped into range.
  DateWheels(Date minDate, Date maxDate, Date initial);

  Date date() const { return date_; }
  Date minDate() const { return min_; }
  Date maxDate() const { return max_; }

  // The values the wheel of a part offers for the current date (ascending, contiguous).
  int first(DateColumn::Part part) const;
  int last(DateColumn::Part part) const;
  int value(DateColumn::Part part) const;

  // Turns one wheel to `value` (clamped to its range); returns whether the date changed.
  bool set(DateColumn::Part part, int value);

 private:
  void clamp();
  Date min_, max_, date_;
};

}  // namespace packages::pickers
