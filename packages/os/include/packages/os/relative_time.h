#pragma once

#include <chrono>
#include <string>

namespace packages::os {

// How long ago `time` was, seen from `now`, in English: "a moment ago", "a minute ago",
// "5 minutes ago", "about an hour ago", "3 hours ago", "a day ago", "4 days ago", "about a month
// ago", "7 months ago", "about a year ago", "2 years ago". The app shows this whatever its own
// language. A time after `now` (clocks of two machines disagree) reads as "a moment ago".
std::string formatRelativeTime(std::chrono::system_clock::time_point time,
                               std::chrono::system_clock::time_point now);
// As above, from the system clock's now.
std::string formatRelativeTime(std::chrono::system_clock::time_point time);

}  // namespace packages::os
