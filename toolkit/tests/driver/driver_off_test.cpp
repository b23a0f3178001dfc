// A build without the driver (every release build links this variant): the setting that turns
// the driver on in a test build does nothing, and nothing listens on its port.

#include <cstdlib>

#include <gtest/gtest.h>

#include "toolkit/driver/driver_client.h"
#include "toolkit/driver/test_driver.h"
#include "toolkit/testing/headless/headless_engine.h"

namespace toolkit {
namespace {

TEST(TestDriverOffTest, TheSettingStartsNothingAndNothingListens) {
  engine::HeadlessEngine engine({.fakeClock = false});
  const int port = freeLoopbackPort();
  const std::string token = "0123456789abcdef-token";
  ::setenv(kTestDriverVariable, (std::to_string(port) + ":" + token).c_str(), 1);
  EXPECT_FALSE(testDriverCompiledIn());
  EXPECT_EQ(startTestDriverFromEnvironment(engine.binding()), nullptr);
  EXPECT_EQ(startTestDriver(engine.binding(), {.port = port, .token = token}), nullptr);
  ::unsetenv(kTestDriverVariable);
  EXPECT_THROW(DriverClient::connect(port, token, std::chrono::milliseconds(300)), DriverError);
}

}  // namespace
}  // namespace toolkit
