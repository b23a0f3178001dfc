// The test driver: lets an end-to-end test drive a running program from outside, with the same
// finders and gestures WidgetTester uses. It is on only when the program is started with
//
//   ORVELLA_TEST_DRIVER=<port>:<token>
//
// in its environment (a token of at least 16 characters the test chose at random), and only in
// builds made with the CMake option ORVELLA_TEST_DRIVER (on by default except in release
// builds, where the driver is not compiled in at all). It listens on 127.0.0.1 only; every
// request must carry the token, and a connection that sends a wrong one is answered with a
// refusal and closed. The protocol is one JSON object per line each way; see driver_client.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/widgets/binding.h"

namespace toolkit {

// The environment variable that turns the driver on.
inline constexpr const char* kTestDriverVariable = "ORVELLA_TEST_DRIVER";
// Tokens shorter than this are refused: a guessable token would open the program to anything
// else running on the machine.
inline constexpr size_t kMinTestDriverTokenLength = 16;

struct TestDriverSettings {
  int port = 0;  // 1..65535; 0 lets the system pick a free one (see TestDriver::port)
  std::string token;
};

// Reads "<port>:<token>"; nothing (with `problem` set when given) for a malformed setting, a
// port out of range or a short token.
std::optional<TestDriverSettings> parseTestDriverSetting(const std::string& setting,
                                                         std::string* problem = nullptr);

// A running driver; stopping it (destroying it) closes its socket and ends its thread. Made and
// destroyed on the main thread, the one `binding` runs on.
class TestDriver {
 public:
  virtual ~TestDriver() = default;
  // The port it listens on.
  virtual int port() const = 0;
};

// True when this build has the driver.
bool testDriverCompiledIn();

// Starts the driver on 127.0.0.1:settings.port, serving `binding` (and its loop). Null when
// the build has no driver; throws std::runtime_error when the port cannot be listened on.
std::unique_ptr<TestDriver> startTestDriver(WidgetsBinding& binding, TestDriverSettings settings);

// Starts the driver when ORVELLA_TEST_DRIVER asks for it: null when unset, when the build has
// no driver, or when the setting is unusable or the port taken (each with a debugLog line, and
// the program runs on without it).
std::unique_ptr<TestDriver> startTestDriverFromEnvironment(WidgetsBinding& binding);

}  // namespace toolkit
