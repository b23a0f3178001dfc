/*
 * Sends app failures to one process-wide crash reporter, held in a function-local shared pointer
 * that bindCrashReporter replaces. Until a reporter is bound, every report goes only to the debug
 * log. The recordError overloads and recordFrameworkError build report records and hand them to
 * the reporter. Each delivery future gets an empty error handler, so a failed delivery is never
 * rethrown here. installErrorHooks connects framework errors and the loop's uncaught errors to
 * these functions.
 */
#include "helpers/crash_reporting.h"

#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

// Empty until bindCrashReporter runs. Every function below reads it again on each call.
std::shared_ptr<backend::CrashReporter>& boundReporter() {
  static std::shared_ptr<backend::CrashReporter> reporter;
  return reporter;
}

// The delivery's own failure was already logged by the reporter; nothing is left to do with it.
void ignoreDeliveryFailure(const toolkit::Future<void>& delivery) {
  (void)delivery.catchError([](std::exception_ptr) {});
}

}  // namespace

void bindCrashReporter(std::shared_ptr<backend::CrashReporter> reporter) {
  boundReporter() = std::move(reporter);
}

void addCrashSecret(std::string secret) {
  // The reporter is checked first, so a secret added before binding is dropped rather than kept
  // for later.
  if (const auto& reporter = boundReporter(); reporter && !secret.empty()) {
    reporter->addSecret(std::move(secret));
  }
}

namespace {

void report(std::exception_ptr error, std::string stack, std::string reason, bool fatal,
            std::vector<std::string> information) {
  // The description is built before the reporter check, so the unbound path can still log it.
  const std::string message = toolkit::describeException(error);
  const auto& reporter = boundReporter();
  if (!reporter) {
    toolkit::debugLog("Error report (no crash reporter): " + message);
    return;
  }
  ignoreDeliveryFailure(
      reporter->recordError(backend::CrashReport{.message = message,
                                                 .stack = std::move(stack),
                                                 .reason = std::move(reason),
                                                 .fatal = fatal,
                                                 .information = std::move(information)}));
}

}  // namespace

void recordError(std::exception_ptr error, std::string stack, std::string reason, bool fatal) {
  report(error, std::move(stack), std::move(reason), fatal, {});
}

void recordError(std::exception_ptr error, std::string stack, std::string reason,
                 std::vector<std::string> information) {
  report(error, std::move(stack), std::move(reason), false, std::move(information));
}

void recordFrameworkError(const toolkit::FrameworkErrorDetails& details) {
  // Falls back to describing the exception only when the message text is empty and an error is
  // attached. Otherwise the given message is used, even if it is empty.
  std::string message = details.message.empty() && details.error
                            ? toolkit::describeException(details.error)
                            : details.message;
  const auto& reporter = boundReporter();
  if (!reporter) {
    toolkit::debugLog("Framework error (no crash reporter): " + message);
    return;
  }
  // The phase is always the first information line. A context line follows only when the context
  // is non-empty.
  std::vector<std::string> information{std::string("phase: ") + toolkit::toString(details.phase)};
  if (!details.context.empty()) information.push_back("context: " + details.context);
  ignoreDeliveryFailure(
      reporter->recordFrameworkError(std::move(message), "", std::move(information)));
}

void installErrorHooks(toolkit::EventLoop& loop) {
  toolkit::FrameworkErrors::setHandler(recordFrameworkError);
  loop.setUncaughtErrorHandler([](std::exception_ptr error) {
    // Uncaught loop errors are reported as fatal, with the stack captured inside the handler
    // itself.
    recordError(error, backend::CrashReporter::currentStack(), "", /*fatal=*/true);
  });
}

}  // namespace app
