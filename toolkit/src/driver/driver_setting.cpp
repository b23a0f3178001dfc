// Reading the driver's setting, shared by builds with and without the driver.
#include <cstdlib>

#include "toolkit/driver/test_driver.h"
#include "toolkit/foundation/debug_log.h"

namespace toolkit {

// Accepts "<port>:<token>", where the token is everything after the first colon and may itself
// contain colons. Checking `port > 65535` before each digit is added stops the value growing:
// "999999" fails at its sixth digit. An empty port ("":...) is rejected by the colon test, and a
// port of 0 by the range test after the loop.
std::optional<TestDriverSettings> parseTestDriverSetting(const std::string& setting,
                                                         std::string* problem) {
  auto fail = [&](std::string why) -> std::optional<TestDriverSettings> {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  const size_t colon = setting.find(':');
  if (colon == std::string::npos || colon == 0) return fail("expected <port>:<token>");
  int port = 0;
  for (char c : setting.substr(0, colon)) {
    if (c < '0' || c > '9' || port > 65535) return fail("the port is not a number from 1 to 65535");
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return fail("the port is not a number from 1 to 65535");
  std::string token = setting.substr(colon + 1);
  if (token.size() < kMinTestDriverTokenLength) {
    return fail("the token is shorter than " + std::to_string(kMinTestDriverTokenLength) +
                " characters");
  }
  return TestDriverSettings{.port = port, .token = std::move(token)};
}

// An unset or empty variable starts nothing and logs nothing. Every other case that returns null
// logs why, including a failed start, whose exception is caught here rather than passed on.
std::unique_ptr<TestDriver> startTestDriverFromEnvironment(WidgetsBinding& binding) {
  const char* value = std::getenv(kTestDriverVariable);
  if (!value || !*value) return nullptr;
  if (!testDriverCompiledIn()) {
    debugLog(std::string(kTestDriverVariable) + " is set, but this build has no test driver");
    return nullptr;
  }
  std::string problem;
  std::optional<TestDriverSettings> settings = parseTestDriverSetting(value, &problem);
  if (!settings) {
    debugLog(std::string("The test driver was not started: ") + kTestDriverVariable + ": " +
             problem);
    return nullptr;
  }
  try {
    auto driver = startTestDriver(binding, std::move(*settings));
    debugLog("The test driver listens on 127.0.0.1:" + std::to_string(driver->port()));
    return driver;
  } catch (const std::exception& e) {
    debugLog(std::string("The test driver was not started: ") + e.what());
    return nullptr;
  }
}

}  // namespace toolkit
