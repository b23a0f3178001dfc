// The client of the test driver: what an end-to-end test uses to drive a running program.
//
//   DriverClient app = DriverClient::connect(port, token, 60s);
//   app.enterText(by::key("phone_field"), "812345678");
//   app.tap(by::text("Continue"));
//   app.waitFor(by::key("pin_field"));
//
// Requests are blocking, one at a time per client; a client is used from one thread. Every
// failure (no connection, a closed connection, a reply past its deadline, an answer that is
// not ok) throws DriverError with the driver's own message.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace toolkit {

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Finder descriptions, as the driver reads them.
namespace by {
nlohmann::json key(const std::string& key);
nlohmann::json text(const std::string& text);
nlohmann::json textContaining(const std::string& part);
nlohmann::json type(const std::string& typeName);
nlohmann::json icon(char32_t codepoint);
// `finder`'s matches below a match of `of`.
nlohmann::json below(nlohmann::json finder, nlohmann::json of);
// The index-th match (negative from the end).
nlohmann::json at(nlohmann::json finder, int index);
}  // namespace by

// A port on 127.0.0.1 that nothing listens on now: one the system hands out, closed again for
// the program about to be started with it. Throws DriverError when there is none.
int freeLoopbackPort();

class DriverClient {
 public:
  using Json = nlohmann::json;
  using Millis = std::chrono::milliseconds;

  // Connects to 127.0.0.1:port, retrying until the driver listens or `timeout` passed.
  static DriverClient connect(int port, std::string token, Millis timeout);
  ~DriverClient();
  DriverClient(DriverClient&& other) noexcept;
  DriverClient& operator=(DriverClient&&) = delete;
  DriverClient(const DriverClient&) = delete;

  // Sends `request` with the token and returns the driver's answer, ok or not.
  Json request(Json request, Millis timeout = Millis(120000));
  // The same; an answer that is not ok throws DriverError with its message.
  Json call(Json request, Millis timeout = Millis(120000));

  int count(const Json& finder);
  void tap(const Json& finder);
  void longPress(const Json& finder, int holdMs = 600);
  void enterText(const Json& finder, const std::string& text);
  void key(int keyCode, int modifiers = 0, const std::string& character = {});
  void wheel(const Json& finder, double dy, double dx = 0);
  // Waits until `finder` matches (or, with present false, no longer matches); returns the
  // driver's steady-clock time (microseconds) at which it saw that.
  int64_t waitFor(const Json& finder, int timeoutMs = 60000, bool present = true);
  // The text the one match shows: a text field's typed text, a text's own, else every text
  // below it, one per line.
  std::string readText(const Json& finder);
  // Every text shown, in tree order (what to look at when a step fails).
  std::vector<std::string> texts();
  // Writes the window as the program draws it to `path` (a path the program can write).
  void screenshot(const std::string& path);

  // The steady clock the driver's times are on (the same clock in every process of a machine).
  static int64_t steadyMicros();

 private:
  DriverClient(int fd, std::string token) : fd_(fd), token_(std::move(token)) {}
  int fd_ = -1;
  std::string token_;
  std::string buffer_;
};

}  // namespace toolkit
