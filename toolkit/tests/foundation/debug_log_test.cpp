/*
 * Checks the debug log's capture objects: a capture records each line logged while it lives,
 * nested captures each get the lines, echoing writes one copy to standard error, and lines from
 * several threads arrive whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "toolkit/foundation/debug_log.h"

namespace toolkit {
namespace {

using ::testing::ElementsAre;

// The line "before" is logged before either capture exists, so no capture has it. The inner
// capture sees only "two", while the outer one keeps every line from its own start, including the
// inner one's.
TEST(DebugLogTest, CapturesCollectLinesWhileTheyLive) {
  debugLog("before");
  DebugLogCapture outer(/*echo=*/false);
  debugLog("one");
  {
    DebugLogCapture inner(/*echo=*/false);
    debugLog("two");
    EXPECT_THAT(inner.lines(), ElementsAre("two"));
  }
  debugLog("three");
  EXPECT_THAT(outer.lines(), ElementsAre("one", "two", "three"));
  EXPECT_TRUE(outer.contains("hre"));
  EXPECT_FALSE(outer.contains("before"));
}

TEST(DebugLogTest, EchoesOneLineToStandardError) {
  ::testing::internal::CaptureStderr();
  {
    DebugLogCapture capture;  // echoing
    debugLog("visible text");
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "visible text\n");
}

// Four threads of 100 lines each must give 400 lines, and the full-string regex fails if two lines
// interleave.
TEST(DebugLogTest, LinesFromManyThreadsStayWhole) {
  DebugLogCapture capture(/*echo=*/false);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i)
        debugLog("thread " + std::to_string(t) + " line");
    });
  }
  for (auto& th : threads)
    th.join();
  auto lines = capture.lines();
  EXPECT_EQ(lines.size(), 400u);
  for (const auto& line : lines)
    EXPECT_THAT(line, ::testing::MatchesRegex("thread [0-3] line"));
}

}  // namespace
}  // namespace toolkit
