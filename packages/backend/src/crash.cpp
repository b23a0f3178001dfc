/*
 * Sends crash and error reports to the native plugin, and writes a report to a local file when the
 * plugin rejects the call or has no handler for it. Every report first passes through the shared
 * State, which replaces each registered secret with [redacted] in its message, stack, reason and
 * information lines. The future from recordError completes once either the plugin or the local
 * file has taken the report, and fails only when that local write fails.
 */
#include "backend/crash.h"

#include <execinfo.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "contract/backend_core.h"
#include "engine/messaging/method_channel.h"
#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace backend {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

struct CrashReporter::State {
  State(engine::BinaryMessenger& m, std::filesystem::path file)
      : channel(m, contract::crash::kChannel), reportFile(std::move(file)) {}
  engine::MethodChannel channel;
  std::filesystem::path reportFile;
  std::vector<std::string> secrets;

  // After each replacement the search resumes 10 characters on, the length of [redacted], so the
  // inserted text is skipped: with secret ab, the text xabyab becomes x[redacted]y[redacted].
  std::string redact(std::string text) const {
    for (const auto& secret : secrets) {
      for (std::size_t at = text.find(secret); at != std::string::npos;
           at = text.find(secret, at + 10)) {
        text.replace(at, secret.size(), "[redacted]");
      }
    }
    return text;
  }
  CrashReport redacted(CrashReport report) const {
    report.message = redact(std::move(report.message));
    report.stack = redact(std::move(report.stack));
    report.reason = redact(std::move(report.reason));
    for (auto& line : report.information)
      line = redact(std::move(line));
    return report;
  }
};

namespace {

// Formats the current UTC time as year-month-day, a T, hours:minutes:seconds, a dot, three digits
// of milliseconds and a Z.
std::string utcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(millis));
  return text;
}

// Appends the report as one JSON line and echoes it; false when the file cannot be written.
bool keepLocally(const std::filesystem::path& file, const CrashReport& report) {
  const nlohmann::ordered_json line = {
      {"time", utcNow()},          {"fatal", report.fatal}, {"reason", report.reason},
      {"message", report.message}, {"stack", report.stack}, {"information", report.information},
  };
  // Replacement characters instead of a throw: a report must survive odd bytes in messages.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  toolkit::debugLog("Crash report: " + text);
  std::error_code error;
  // A failure to create the folder is not reported here; the stream check below catches the failed
  // write that follows.
  std::filesystem::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << text << '\n';
  out.flush();
  // The stream state after flush reflects both opening and writing, so a file that could not be
  // opened also gives false.
  return static_cast<bool>(out);
}

}  // namespace

CrashReporter::CrashReporter(engine::BinaryMessenger& messenger,
                             std::filesystem::path localReportFile)
    : state_(std::make_shared<State>(messenger, std::move(localReportFile))) {}

void CrashReporter::addSecret(std::string secret) {
  // Empty secrets are dropped, since an empty string would be found at every position of the text.
  if (!secret.empty()) state_->secrets.push_back(std::move(secret));
}

toolkit::Future<void> CrashReporter::recordError(CrashReport report) const {
  // Redaction happens before anything leaves the process, so neither the plugin nor the local file
  // sees a secret that was added before this call.
  const CrashReport clean = state_->redacted(std::move(report));
  EncodableList information(clean.information.begin(), clean.information.end());
  toolkit::Completer<void> done;
  // The fallback holds copies of the file path and the report, so it can still run after this call
  // has returned.
  auto keep = [done, file = state_->reportFile, clean] {
    if (keepLocally(file, clean)) {
      done.complete();
    } else {
      done.completeError(
          toolkit::Error(toolkit::ErrorKind::io, "cannot write crash report to " + file.string()));
    }
  };
  state_->channel.invokeMethod(contract::crash::method::kRecordError,
                               EncodableMap{
                                   {contract::crash::key::kMessage, clean.message},
                                   {contract::crash::key::kStack, clean.stack},
                                   {contract::crash::key::kReason, clean.reason},
                                   {contract::crash::key::kFatal, clean.fatal},
                                   {contract::crash::key::kInformation, std::move(information)},
                               },
                               engine::MethodResponse{
                                   .onSuccess = [done](const EncodableValue&) { done.complete(); },
                                   .onError = [keep](const engine::MethodError&) { keep(); },
                                   .onNotImplemented = keep,
                               });
  return done.future();
}

toolkit::Future<void> CrashReporter::recordFrameworkError(
    std::string message, std::string stack, std::vector<std::string> information) const {
  // Framework errors are always reported as non-fatal, with the fixed reason framework_error.
  return recordError(CrashReport{.message = std::move(message),
                                 .stack = std::move(stack),
                                 .reason = "framework_error",
                                 .fatal = false,
                                 .information = std::move(information)});
}

// The report file sits in a fixed subfolder of the given local data folder, under the name
// crash_reports.jsonl.
std::filesystem::path CrashReporter::defaultReportFile(const std::filesystem::path& localAppData) {
  return localAppData / "velkar" / "orvellachat" / "crash_reports.jsonl";
}

std::string CrashReporter::currentStack() {
  void* frames[64];
  // At most 64 frames are taken, and frame 0 is skipped below, so the text has at most 63 lines,
  // numbered from #0.
  const int count = backtrace(frames, 64);
  // backtrace_symbols returns one malloc'd block, which is released here with free on every return
  // path.
  std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames, count), &std::free);
  // When symbol names cannot be produced, the stack is an empty string rather than an error.
  if (!names) return {};
  std::string text;
  // Frame 0 is this function.
  for (int i = 1; i < count; ++i) {
    text += "#" + std::to_string(i - 1) + " " + names.get()[i] + "\n";
  }
  return text;
}

}  // namespace backend
