// Timing of the program's start, for the start-up benchmark.
#pragma once

#include <string_view>

namespace toolkit {

// When the environment variable ORVELLA_START_TRACE names a file, appends one line to it:
// "<monotonic clock, µs> <the process's processor time, µs> <step>". The monotonic clock is the
// one every process of the machine shares, so the benchmark relates the lines to its own clock;
// the processor time counts every thread of the process. Without the variable it costs one
// getenv. Any thread; lines of one process never interleave (each is one append).
void traceStartStep(std::string_view step);

}  // namespace toolkit
