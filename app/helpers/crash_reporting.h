#pragma once

// The app's one way into crash reporting: failures with a reason text from the models and
// tasks, and the two hooks that send every framework error and every uncaught async error there.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "backend/crash.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/widgets/framework/errors.h"

namespace app {

// Makes `reporter` the app's crash reporter (once at start; tests bind their own). Until one is
// bound, reports only reach the debug log. Main thread only.
void bindCrashReporter(std::shared_ptr<backend::CrashReporter> reporter);

// A text that must never appear in a report (a server key): replaced wherever it shows up.
// Ignored while no reporter is bound or for an empty text.
void addCrashSecret(std::string secret);

// Reports `error` with its stack and what the app was doing (`reason`, e.g. "sign_out"). Never
// throws; a report that cannot be delivered is logged by the reporter.
void recordError(std::exception_ptr error, std::string stack, std::string reason,
                 bool fatal = false);
// The same, non-fatal, with information lines that say more about the moment ("roomId: GL").
void recordError(std::exception_ptr error, std::string stack, std::string reason,
                 std::vector<std::string> information);

// A framework error (build, layout, paint, event) as a non-fatal report.
void recordFrameworkError(const toolkit::FrameworkErrorDetails& details);

// Sends every framework error to recordFrameworkError and every failure nobody handled on
// `loop` to crash reporting as fatal, after which the loop goes on.
void installErrorHooks(toolkit::EventLoop& loop);

}  // namespace app
