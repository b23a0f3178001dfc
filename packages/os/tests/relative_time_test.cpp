/*
 * Checks the English wording of formatRelativeTime just below and at each threshold, from seconds
 * up to years, with months counted as 30 days and years as 365.
 */
#include "packages/os/relative_time.h"

#include <gtest/gtest.h>

namespace packages::os {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

struct AgoCase {
  Clock::duration ago;
  const char* text;
};

TEST(RelativeTimeTest, EnglishWordingAtEachBoundary) {
  // Forty 365-day years after the epoch, so subtracting the largest case of 25 years still leaves
  // a positive time.
  const Clock::time_point now = Clock::time_point{} + 24h * 365 * 40;
  const AgoCase cases[] = {
      {0s, "a moment ago"},
      {-5min, "a moment ago"},  // a server clock slightly ahead of ours
      {44s, "a moment ago"},
      {45s, "a minute ago"},
      {89s, "a minute ago"},
      {90s, "2 minutes ago"},
      {44min, "44 minutes ago"},
      {45min, "about an hour ago"},
      {89min, "about an hour ago"},
      {90min, "2 hours ago"},
      {23h, "23 hours ago"},
      {24h, "a day ago"},
      {47h, "a day ago"},
      {48h, "2 days ago"},
      {24h * 29, "29 days ago"},
      {24h * 30, "about a month ago"},
      {24h * 59, "about a month ago"},
      {24h * 60, "2 months ago"},
      {24h * 364, "12 months ago"},
      {24h * 365, "about a year ago"},
      {24h * 729, "about a year ago"},
      {24h * 730, "2 years ago"},
      {24h * 365 * 25, "25 years ago"},
  };
  for (const AgoCase& c : cases) {
    // On a failure, the case is reported by its age in seconds, for example 2700 s for 45min.
    EXPECT_EQ(formatRelativeTime(now - c.ago, now), c.text)
        << std::chrono::duration_cast<std::chrono::seconds>(c.ago).count() << " s";
  }
}

}  // namespace
}  // namespace packages::os
