/*
 * When the start-trace variable names a file, appends one line per step: monotonic and process CPU
 * time in microseconds, then the step text. Otherwise nothing happens. The file is opened and
 * closed on each call.
 */
#include "toolkit/foundation/start_trace.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace toolkit {
namespace {

long long microseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  // For example, 2 s and 5,000,700 ns give 2,005,000 µs.
  return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

}  // namespace

void traceStartStep(std::string_view step) {
  const char* path = std::getenv("ORVELLA_START_TRACE");
  if (path == nullptr || *path == '\0') return;
  char stamp[64];
  const int n = std::snprintf(stamp, sizeof stamp, "%lld %lld ", microseconds(CLOCK_MONOTONIC),
                              microseconds(CLOCK_PROCESS_CPUTIME_ID));
  // A failed snprintf leaves the stamp empty, but the step is still written.
  std::string line(stamp, n > 0 ? static_cast<size_t>(n) : 0);
  line.append(step);
  line.push_back('\n');
  // One write on a descriptor opened for appending: whole lines, even from several threads.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // Open and write failures are ignored, so tracing never reports errors to the caller.
  if (fd < 0) return;
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace toolkit
