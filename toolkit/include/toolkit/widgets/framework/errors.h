// The framework error hook: errors thrown while building, laying out, painting or handling
// events are reported here and the frame goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace toolkit {

enum class FrameworkPhase { build, layout, paint, event, callback };
const char* toString(FrameworkPhase phase);

struct FrameworkErrorDetails {
  std::exception_ptr error{};  // may be null for errors the framework detects itself
  FrameworkPhase phase = FrameworkPhase::build;
  std::string message{};  // the exception's text, or the framework's description
  std::string context{};  // what was being done, e.g. "building Counter"
};

// Process-wide, main thread only. The default handler writes the error to the debug log.
class FrameworkErrors {
 public:
  using Handler = std::function<void(const FrameworkErrorDetails&)>;
  // Installs a handler (empty: the default); returns the previous one.
  static Handler setHandler(Handler handler);
  static void report(const FrameworkErrorDetails& details);
  // Reports the exception currently being handled (call inside a catch block).
  static void reportCurrent(FrameworkPhase phase, std::string context);
  static std::string describe(const std::exception_ptr& error);
};

// Installs a handler for its lifetime (tests), restoring the previous one afterwards.
class ScopedFrameworkErrorHandler {
 public:
  explicit ScopedFrameworkErrorHandler(FrameworkErrors::Handler handler)
      : previous_(FrameworkErrors::setHandler(std::move(handler))) {}
  ~ScopedFrameworkErrorHandler() { FrameworkErrors::setHandler(std::move(previous_)); }
  ScopedFrameworkErrorHandler(const ScopedFrameworkErrorHandler&) = delete;
  ScopedFrameworkErrorHandler& operator=(const ScopedFrameworkErrorHandler&) = delete;

 private:
  FrameworkErrors::Handler previous_{};
};

}  // namespace toolkit
