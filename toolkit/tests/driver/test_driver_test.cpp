// Who may reach the driver: only a client on this machine's loopback address that sends the
// token the program was started with; and only when the setting asks for the driver.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_test_support.h"
#include "toolkit/driver/driver_client.h"
#include "toolkit/driver/test_driver.h"
#include "toolkit/shell/shell.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {
namespace {

using driver_testing::realTimeEngine;
using driver_testing::whileServing;
using ::testing::HasSubstr;
using Json = nlohmann::json;

// This token is shared by the driver in SetUp and by the clients that should be answered. The
// refused cases below vary it.
const std::string kToken = "0123456789abcdef-token";

// connect() to address:port; the errno it failed with, or 0 when it connected.
int connectError(in_addr address, int port) {
  // connect on this socket either succeeds or fails. errno is read before close, which could
  // otherwise change it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = address;
  to.sin_port = htons(uint16_t(port));
  const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  const int error = rc == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// Every IPv4 address of this machine that is not a loopback one: how another host reaches it.
std::vector<in_addr> outsideAddresses() {
  std::vector<in_addr> out;
  ifaddrs* list = nullptr;
  // If the interface list cannot be read, the list comes back empty and the test checks only the
  // loopback addresses.
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // Skips entries with no address, and keeps IPv4 entries only.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    const in_addr address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr;
    if ((ntohl(address.s_addr) >> 24) != 127) out.push_back(address);
  }
  ::freeifaddrs(list);
  return out;
}

class TestDriverAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A single "hello" text, which the accepted client waits for and counts.
    engine.setRootWidget(make<App>({.home = make<Text>({.data = "hello"})}));
    engine.drawFrame();
    // Port 0 lets the system pick the port, which is read back through driver->port().
    driver = startTestDriver(engine.binding(), {.port = 0, .token = kToken});
    ASSERT_NE(driver, nullptr);
  }

  engine::HeadlessEngine engine{realTimeEngine()};
  std::unique_ptr<TestDriver> driver;
};

TEST_F(TestDriverAccessTest, TheRightTokenIsAnswered) {
  whileServing(engine, [&] {
    DriverClient client = DriverClient::connect(driver->port(), kToken, std::chrono::seconds(5));
    client.waitFor(by::text("hello"), 5000);
    EXPECT_EQ(client.count(by::text("hello")), 1);
  });
}

struct TokenCase {
  const char* name;
  std::optional<std::string> token;  // none: the request has no token at all
};

class TestDriverTokenTest : public TestDriverAccessTest,
                            public ::testing::WithParamInterface<TokenCase> {};

TEST_P(TestDriverTokenTest, IsRefusedAndTheConnectionClosed) {
  whileServing(engine, [&] {
    // value_or("") turns a missing token into an empty one. Every case here sends some token, and
    // the raw-socket test below covers a request with no token at all.
    DriverClient client = DriverClient::connect(driver->port(), GetParam().token.value_or(""),
                                                std::chrono::seconds(5));
    Json request{{"command", "find"}, {"finder", by::text("hello")}};
    const Json reply = client.request(request);
    // "ok" defaults to true, so a reply without it fails the check.
    EXPECT_FALSE(reply.value("ok", true));
    EXPECT_THAT(reply.value("error", ""), HasSubstr("refused"));
    EXPECT_FALSE(reply.contains("count")) << "a refused request must not run";
    // The next request on the same connection finds it closed: one guess per connection.
    EXPECT_THROW(client.request(request), DriverError);
  });
}

// These tokens differ from kToken in their content, by dropping its last character, by adding one
// character, or by being empty. Each must be refused, so the comparison has to cover the full
// length.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TestDriverTokenTest,
    ::testing::Values(TokenCase{"wrong", std::string("0123456789abcdef-wrong")},
                      TokenCase{"prefix", kToken.substr(0, kToken.size() - 1)},
                      TokenCase{"longer", kToken + "x"}, TokenCase{"empty", std::string()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestDriverAccessTest, ARequestWithoutATokenIsRefused) {
  whileServing(engine, [&] {
    // A raw request that carries no token member at all.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(driver->port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // One JSON request per line: the newline ends it.
    const std::string line = R"({"command": "ping"})"
                             "\n";
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
    // would end the test process.
    ASSERT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
    std::string got;
    char c = 0;
    // Reads one byte at a time up to the newline that ends the reply.
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
      got += c;
    EXPECT_THAT(got, HasSubstr("refused"));
    // recv returning 0 means the peer closed the connection.
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0) << "the connection should be closed";
    ::close(fd);
  });
}

TEST_F(TestDriverAccessTest, OnlyTheLoopbackAddressListens) {
  in_addr other{};
  // Another loopback address of this machine: the driver is bound to 127.0.0.1 alone.
  ::inet_pton(AF_INET, "127.0.0.2", &other);
  EXPECT_EQ(connectError(other, driver->port()), ECONNREFUSED);
  // The addresses by which another host would reach this one.
  for (const in_addr& address : outsideAddresses()) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    EXPECT_EQ(connectError(address, driver->port()), ECONNREFUSED) << text;
  }
  in_addr loopback{};
  loopback.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connectError(loopback, driver->port()), 0);
}

struct SettingCase {
  const char* name;
  const char* setting;
  bool usable;
};

class TestDriverSettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(TestDriverSettingTest, IsReadOrRefusedWithAReason) {
  std::string problem;
  // When parsing fails, problem receives the reason, and the next check prints it.
  const auto settings = parseTestDriverSetting(GetParam().setting, &problem);
  EXPECT_EQ(settings.has_value(), GetParam().usable) << problem;
  if (!GetParam().usable) {
    EXPECT_FALSE(problem.empty());
  }
  if (settings) {
    // The token is everything after the first colon, so a colon inside it survives:
    // "47001:abcdefghijklmnop:q" gives port 47001 and token "abcdefghijklmnop:q".
    EXPECT_EQ(settings->port, 47001);
    EXPECT_EQ(settings->token, "abcdefghijklmnop:q");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TestDriverSettingTest,
    ::testing::Values(SettingCase{"usable", "47001:abcdefghijklmnop:q", true},
                      SettingCase{"no_colon", "47001", false},
                      SettingCase{"no_port", ":abcdefghijklmnopq", false},
                      SettingCase{"port_zero", "0:abcdefghijklmnopq", false},
                      SettingCase{"port_too_big", "65536:abcdefghijklmnopq", false},
                      SettingCase{"port_not_a_number", "4x001:abcdefghijklmnopq", false},
                      SettingCase{"short_token", "47001:abcdefghijklmno", false},
                      SettingCase{"no_token", "47001:", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestDriverEnvironmentTest, StartsOnlyWhenTheSettingAsksForAUsableDriver) {
  engine::HeadlessEngine engine(realTimeEngine());
  ::unsetenv(kTestDriverVariable);
  // With the variable unset, nothing starts.
  EXPECT_EQ(startTestDriverFromEnvironment(engine.binding()), nullptr);
  ::setenv(kTestDriverVariable, "47002:short", 1);
  // A token this short is refused, just as in the parser cases.
  EXPECT_EQ(startTestDriverFromEnvironment(engine.binding()), nullptr);
  // A port of 0 is no setting a test can connect to; the system must not pick one silently.
  ::setenv(kTestDriverVariable, ("0:" + kToken).c_str(), 1);
  EXPECT_EQ(startTestDriverFromEnvironment(engine.binding()), nullptr);
  ::unsetenv(kTestDriverVariable);
  // This build has the driver compiled in, so the null results above come from the setting alone.
  EXPECT_TRUE(testDriverCompiledIn());
}

TEST(TestDriverEnvironmentTest, APortInUseLeavesTheProgramRunningWithoutTheDriver) {
  engine::HeadlessEngine engine(realTimeEngine());
  // The first driver holds a port the system chose, and the setting then asks for that same port.
  auto first = startTestDriver(engine.binding(), {.port = 0, .token = kToken});
  ASSERT_NE(first, nullptr);
  ::setenv(kTestDriverVariable, (std::to_string(first->port()) + ":" + kToken).c_str(), 1);
  // Binding fails because first is still listening. The start returns null instead of throwing, so
  // the program keeps running without a driver.
  EXPECT_EQ(startTestDriverFromEnvironment(engine.binding()), nullptr);
  ::unsetenv(kTestDriverVariable);
}

}  // namespace
}  // namespace toolkit
