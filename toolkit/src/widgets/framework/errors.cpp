#include "toolkit/widgets/framework/errors.h"

#include "toolkit/async/error.h"
#include "toolkit/foundation/debug_log.h"

namespace toolkit {

namespace {
FrameworkErrors::Handler& handlerSlot() {
  static FrameworkErrors::Handler handler;
  return handler;
}
}  // namespace

const char* toString(FrameworkPhase phase) {
  switch (phase) {
    case FrameworkPhase::build:
      return "build";
    case FrameworkPhase::layout:
      return "layout";
    case FrameworkPhase::paint:
      return "paint";
    case FrameworkPhase::event:
      return "event";
    case FrameworkPhase::callback:
      return "callback";
  }
  return "unknown";
}

FrameworkErrors::Handler FrameworkErrors::setHandler(Handler handler) {
  Handler previous = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return previous;
}

void FrameworkErrors::report(const FrameworkErrorDetails& details) {
  const Handler& h = handlerSlot();
  if (h) {
    try {
      h(details);
      return;
    } catch (...) {
      // A failing handler must not take the frame down with it; fall through to the log.
    }
  }
  debugLog("Framework error during " + std::string(toString(details.phase)) +
           (details.context.empty() ? "" : " (" + details.context + ")") + ": " + details.message);
}

void FrameworkErrors::reportCurrent(FrameworkPhase phase, std::string context) {
  FrameworkErrorDetails d;
  d.error = std::current_exception();
  d.phase = phase;
  d.message = describe(d.error);
  d.context = std::move(context);
  report(d);
}

std::string FrameworkErrors::describe(const std::exception_ptr& error) {
  // The same reading of an exception as everywhere else (a null `const char*` included), but a
  // report without an exception still says why it was made.
  return error ? describeException(error) : "unknown error";
}

}  // namespace toolkit
