/*
 * Checks that each start-up step appends one line to the file named by the trace variable. Each
 * line holds the wall time, the processor time and the step name.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/foundation/start_trace.h"
#include "toolkit/testing/temp_dir.h"

namespace toolkit {
namespace {

std::vector<std::string> linesOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Monotonic clock in microseconds, as the trace uses; for example, 2 s and 500000 ns give 2000500.
long long monotonicMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

// The start-up benchmark reads these lines against its own monotonic clock.
TEST(StartTraceTest, AppendsTheStepWithTheSharedClockAndTheProcessorTime) {
  testing::TempDir dir;
  const auto file = dir.path() / "start.trace";
  ::setenv("ORVELLA_START_TRACE", file.c_str(), 1);
  const long long before = monotonicMicroseconds();
  traceStartStep("first step");
  traceStartStep("second step");
  const long long after = monotonicMicroseconds();
  ::unsetenv("ORVELLA_START_TRACE");

  const std::vector<std::string> lines = linesOf(file);
  ASSERT_EQ(lines.size(), 2u);
  std::istringstream first(lines[0]);
  long long wall = 0, cpu = -1;
  std::string step;
  ASSERT_TRUE(first >> wall >> cpu);
  // Skipping blanks first makes the step the rest of the line, spaces and all.
  std::getline(first >> std::ws, step);
  EXPECT_GE(wall, before);
  EXPECT_LE(wall, after);
  EXPECT_GE(cpu, 0);
  EXPECT_EQ(step, "first step");
  EXPECT_NE(lines[1].find(" second step"), std::string::npos);
}

}  // namespace
}  // namespace toolkit
