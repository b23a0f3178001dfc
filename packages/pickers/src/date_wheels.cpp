/*
 * Holds the date logic behind the wheel picker. It parses a format such as "yyyy-MM-dd" into three
 * ordered columns, renders a wheel value as text, and provides DateWheels, which keeps one date
 * inside [min, max]. The sheet asks DateWheels for each part's first, last and current value, and
 * passes wheel turns to set. first and last depend on the current date, so ranges narrow near the
 * bounds and must be read again after each set. Bad input raises toolkit Error of kind format,
 * range or argument.
 */
#include "packages/pickers/date_wheels.h"

#include <algorithm>
#include <array>

#include "toolkit/async/error.h"

namespace packages::pickers {

namespace {

using namespace std::chrono;
using toolkit::Error;
using toolkit::ErrorKind;
using Part = DateColumn::Part;

// Returns the last day of the month, for example (2024, 2) gives 29 and (2023, 2) gives 28.
int daysIn(int y, int m) {
  return static_cast<int>(static_cast<unsigned>(
      year_month_day_last(year{y} / month{static_cast<unsigned>(m)} / last).day()));
}

int yearOf(Date d) {
  return static_cast<int>(d.year());
}
int monthOf(Date d) {
  return static_cast<int>(static_cast<unsigned>(d.month()));
}
int dayOf(Date d) {
  return static_cast<int>(static_cast<unsigned>(d.day()));
}

Date makeDate(int y, int m, int d) {
  return year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)};
}

// Zero-pads on the left up to width: padded(5, 2) gives "05", and longer values are kept whole.
std::string padded(int value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

// Characters other than y, M and d are skipped, so separators never become columns. For example,
// "dd.MM.yyyy" gives day "dd", month "MM" and year "yyyy", in that order.
std::vector<DateColumn> parseDateFormat(std::string_view format) {
  std::vector<DateColumn> columns;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c != 'y' && c != 'M' && c != 'd') {
      ++i;
      continue;
    }
    std::size_t n = 1;
    // Counts the run of the same letter, so "yyyy" is read as one field of length 4.
    while (i + n < format.size() && format[i + n] == c)
      ++n;
    const std::string pattern(format.substr(i, n));
    i += n;
    Part part = Part::year;
    bool valid = false;
    // Allowed lengths are y: 2 or 4, M: 1 to 4, and d: 1 or 2. So "yyy" or "ddd" throws.
    if (c == 'y') valid = n == 2 || n == 4;
    if (c == 'M') {
      part = Part::month;
      valid = n >= 1 && n <= 4;
    }
    if (c == 'd') {
      part = Part::day;
      valid = n == 1 || n == 2;
    }
    if (!valid) throw Error(ErrorKind::format, "date format: unknown field \"" + pattern + "\"");
    // Each part may appear only once, so "yyyy-MM-dd-d" throws even though every field is valid
    // alone.
    for (const DateColumn& seen : columns) {
      if (seen.part == part) {
        throw Error(ErrorKind::format,
                    "date format: two fields for one part in \"" + std::string(format) + "\"");
      }
    }
    columns.push_back({part, pattern});
  }
  // A format that lacks a part, such as "yyyy-MM", throws here.
  if (columns.size() != 3) {
    throw Error(ErrorKind::format,
                "date format: needs a year, a month and a day: \"" + std::string(format) + "\"");
  }
  return columns;
}

const std::string& englishMonthName(unsigned month) {
  static const std::array<std::string, 12> names = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  // Any value outside 1..12 throws a range error instead of indexing outside the table.
  if (month < 1 || month > 12) {
    throw Error(ErrorKind::range, "month " + std::to_string(month) + " is not 1..12");
  }
  return names[month - 1];
}

std::string columnText(const DateColumn& column, int value) {
  switch (column.part) {
    case Part::year:
      // A two-digit year keeps its last two digits, so 2005 gives "05". A four-digit year is
      // padded, so 987 gives "0987".
      return column.pattern.size() == 2 ? padded(value % 100, 2) : padded(value, 4);
    case Part::month:
      // For September, "MMMM" gives "September", "MMM" gives "Sep", "MM" gives "09" and "M" gives
      // "9".
      if (column.pattern.size() == 4) return englishMonthName(static_cast<unsigned>(value));
      if (column.pattern.size() == 3) {
        return englishMonthName(static_cast<unsigned>(value)).substr(0, 3);
      }
      return padded(value, column.pattern.size());
    case Part::day:
      return padded(value, column.pattern.size());
  }
  return {};
}

DateWheels::DateWheels(Date minDate, Date maxDate, Date initial)
    : min_(minDate), max_(maxDate), date_(initial) {
  // Both bounds must be real calendar dates, and min must not be after max.
  if (!min_.ok() || !max_.ok()) throw Error(ErrorKind::argument, "date picker: invalid bound");
  if (sys_days(min_) > sys_days(max_)) {
    throw Error(ErrorKind::argument, "date picker: the earliest date is after the latest");
  }
  if (!date_.ok()) {
    // An impossible day (31 April) becomes the month's last day; anything else the minimum.
    if (date_.year().ok() && date_.month().ok()) {
      // For example, 2023-04-31 becomes 2023-04-30.
      date_ = date_.year() / date_.month() / std::chrono::last;
    } else {
      date_ = min_;
    }
  }
  // An initial date outside the bounds is moved to the nearer bound.
  clamp();
}

int DateWheels::first(Part part) const {
  switch (part) {
    case Part::year:
      return yearOf(min_);
    case Part::month:
      // For example, with min 2020-05-10, a date in 2020 shows months 5..12. In May 2020 the days
      // start at 10, and in any other month they start at 1.
      return yearOf(date_) == yearOf(min_) ? monthOf(min_) : 1;
    case Part::day:
      return yearOf(date_) == yearOf(min_) && monthOf(date_) == monthOf(min_) ? dayOf(min_) : 1;
  }
  return 0;
}

int DateWheels::last(Part part) const {
  switch (part) {
    case Part::year:
      return yearOf(max_);
    case Part::month:
      // Works the same way as first, mirrored: in max's year the months stop at max's month, and
      // in max's month the days stop at max's day.
      return yearOf(date_) == yearOf(max_) ? monthOf(max_) : 12;
    case Part::day:
      return yearOf(date_) == yearOf(max_) && monthOf(date_) == monthOf(max_)
                 ? dayOf(max_)
                 : daysIn(yearOf(date_), monthOf(date_));
  }
  return 0;
}

int DateWheels::value(Part part) const {
  switch (part) {
    case Part::year:
      return yearOf(date_);
    case Part::month:
      return monthOf(date_);
    case Part::day:
      return dayOf(date_);
  }
  return 0;
}

bool DateWheels::set(Part part, int v) {
  const Date before = date_;
  // v is clamped to the part's range, worked out from the date before this change.
  const int wanted = std::clamp(v, first(part), last(part));
  int y = yearOf(date_), m = monthOf(date_), d = dayOf(date_);
  if (part == Part::year) y = wanted;
  if (part == Part::month) m = wanted;
  if (part == Part::day) d = wanted;
  // The day is capped to the new month's length. For example, 2024-03-31 set to month 2 becomes
  // 2024-02-29.
  d = std::min(d, daysIn(y, m));
  date_ = makeDate(y, m, d);
  // Changing the year can still land outside the bounds. For example, with min 2020-05-10, setting
  // year 2020 on 2021-03-01 gives 2020-03-01, which clamps to 2020-05-10.
  clamp();
  return date_ != before;
}

void DateWheels::clamp() {
  // An out-of-range date is replaced by the whole bound, not just one part of it.
  if (sys_days(date_) < sys_days(min_)) date_ = min_;
  if (sys_days(date_) > sys_days(max_)) date_ = max_;
}

}  // namespace packages::pickers
