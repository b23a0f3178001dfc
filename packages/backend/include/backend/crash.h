#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/messaging/binary_messenger.h"
#include "toolkit/async/future.h"

namespace backend {

// One error report.
struct CrashReport {
  std::string message;  // the error's own text
  std::string stack;    // stack text, may be empty
  std::string reason;   // what the app was doing ("update_profile"), may be empty
  bool fatal = false;
  std::vector<std::string> information;  // extra lines from the caller
};

// The crash-reporting client. Reports go to the crash channel; when nothing answers there (as
// on this client) or the native side fails, the report is appended as one JSON line to the
// local report file and echoed to the debug log. Registered secrets never appear in either.
// Main thread only; the messenger must outlive it.
class CrashReporter {
 public:
  CrashReporter(engine::BinaryMessenger& messenger, std::filesystem::path localReportFile);

  // Completes once the report is delivered or kept locally; a report that cannot be written
  // anywhere completes with toolkit::Error(io) (and still reaches the debug log).
  toolkit::Future<void> recordError(CrashReport report) const;
  // A failure the UI toolkit reported (build, layout, paint, event): never fatal.
  toolkit::Future<void> recordFrameworkError(std::string message, std::string stack,
                                             std::vector<std::string> information = {}) const;

  // A text that must never be reported (a server key, a PIN digest): it is replaced with
  // "[redacted]" wherever it appears in a report. Empty texts are ignored.
  void addSecret(std::string secret);

  // "<localAppData>/velkar/orvellachat/crash_reports.jsonl".
  static std::filesystem::path defaultReportFile(const std::filesystem::path& localAppData);
  // The calling thread's stack as text, one frame a line (best effort; may be empty).
  static std::string currentStack();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace backend
