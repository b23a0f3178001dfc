#include "packages/os/relative_time.h"

#include <algorithm>
#include <cmath>

namespace packages::os {

std::string formatRelativeTime(std::chrono::system_clock::time_point time,
                               std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const double seconds = std::max(0.0, duration<double>(now - time).count());
  const double minutes = seconds / 60;
  const double hours = minutes / 60;
  const double days = hours / 24;

  // Each band ends where the rounded count of the next unit would reach 2 of it, so the wording
  // never says "1 minutes" or jumps from "44 minutes" to "2 hours".
  if (seconds < 45) return "a moment ago";
  if (seconds < 90) return "a minute ago";
  if (minutes < 45)
    return std::to_string(static_cast<long long>(std::lround(minutes))) + " minutes ago";
  if (minutes < 90) return "about an hour ago";
  if (hours < 24) return std::to_string(static_cast<long long>(std::lround(hours))) + " hours ago";
  if (hours < 48) return "a day ago";
  if (days < 30) return std::to_string(static_cast<long long>(std::lround(days))) + " days ago";
  if (days < 60) return "about a month ago";
  if (days < 365)
    return std::to_string(static_cast<long long>(std::floor(days / 30))) + " months ago";
  if (days < 730) return "about a year ago";
  return std::to_string(static_cast<long long>(std::floor(days / 365))) + " years ago";
}

std::string formatRelativeTime(std::chrono::system_clock::time_point time) {
  return formatRelativeTime(time, std::chrono::system_clock::now());
}

}  // namespace packages::os
