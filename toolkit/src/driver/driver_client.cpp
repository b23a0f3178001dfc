/*
 * Connects a test to the driver's loopback socket and speaks its line protocol: each request is
 * one JSON object plus a newline, carrying the token, and each reply is one JSON line read back
 * within a timeout. `connect` retries until the driver listens, `request` sends and reads raw
 * replies, and `call` turns an `"ok": false` reply into a DriverError. The typed commands build on
 * `call`, with finders built by the `by` helpers. Bytes read past one reply stay in `buffer_` for
 * the next request.
 */
#include "toolkit/driver/driver_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace toolkit {

using Json = nlohmann::json;

namespace by {
Json key(const std::string& key) {
  return {{"key", key}};
}
Json text(const std::string& text) {
  return {{"text", text}};
}
Json textContaining(const std::string& part) {
  return {{"textContaining", part}};
}
Json type(const std::string& typeName) {
  return {{"type", typeName}};
}
Json icon(char32_t codepoint) {
  return {{"icon", uint32_t(codepoint)}};
}
// Nests `of` as the anchor, so the finder matches only below an element that `of` matches.
Json below(Json finder, Json of) {
  finder["below"] = std::move(of);
  return finder;
}
// A negative index counts from the end of the matches, so -1 is the last one.
Json at(Json finder, int index) {
  finder["index"] = index;
  return finder;
}
}  // namespace by

// Binding to port 0 (left zero by `address{}`) lets the kernel choose a port, which getsockname
// then reads back. The socket is closed before returning, so the number is only known to be free
// at the moment of the bind.
int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw DriverError("cannot make a socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  ::close(fd);
  if (!ok) throw DriverError("no free port on 127.0.0.1");
  return ntohs(address.sin_port);
}

// Computed the same way as the driver's `atUs` stamps, so the two can be compared.
int64_t DriverClient::steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The deadline is checked only after a failed attempt, so even a zero timeout tries once. Attempts
// are 100 ms apart, and the error thrown at the end quotes the last attempt's errno text.
DriverClient DriverClient::connect(int port, std::string token, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string last;
  while (true) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw DriverError("cannot make a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      return DriverClient(fd, std::move(token));
    }
    last = std::strerror(errno);
    ::close(fd);
    if (std::chrono::steady_clock::now() > deadline) {
      throw DriverError("no test driver on 127.0.0.1:" + std::to_string(port) + ": " + last);
    }
    std::this_thread::sleep_for(Millis(100));
  }
}

// Setting `other.fd_` to -1 stops the moved-from client's destructor from closing the socket.
DriverClient::DriverClient(DriverClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      token_(std::move(other.token_)),
      buffer_(std::move(other.buffer_)) {}

DriverClient::~DriverClient() {
  if (fd_ >= 0) ::close(fd_);
}

Json DriverClient::request(Json request, Millis timeout) {
  if (fd_ < 0) throw DriverError("the connection to the driver is closed");
  request["token"] = token_;
  const std::string line = request.dump() + "\n";
  // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE. Partial sends
  // continue from `sent`.
  for (size_t sent = 0; sent < line.size();) {
    const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw DriverError("cannot send to the driver: " + std::string(std::strerror(errno)));
    sent += size_t(n);
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // The first newline ends one reply. Anything after it stays buffered, so a reply that arrived
    // with an earlier one is not lost.
    if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
      Json reply = Json::parse(buffer_.substr(0, end), nullptr, false);
      buffer_.erase(0, end + 1);
      if (reply.is_discarded()) throw DriverError("the driver answered something not JSON");
      return reply;
    }
    const auto left =
        std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      throw DriverError("no answer from the driver in time to " + request.value("command", ""));
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll timeout loops back to the deadline check above, which throws once no time is left.
    if (ready <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd_);
      // Marks the client closed, so later requests fail at once.
      fd_ = -1;
      throw DriverError("the driver closed the connection");
    }
    buffer_.append(chunk, size_t(n));
  }
}

Json DriverClient::call(Json r, Millis timeout) {
  const std::string command = r.value("command", "");
  Json reply = request(std::move(r), timeout);
  // A reply with no `ok` counts as a failure. For example, {"ok": false, "error": "x"} to a tap
  // throws "tap: x", and a missing error reads "failed".
  if (!reply.value("ok", false)) {
    throw DriverError(command + ": " + reply.value("error", std::string("failed")));
  }
  return reply;
}

int DriverClient::count(const Json& finder) {
  return call({{"command", "find"}, {"finder", finder}}).at("count").get<int>();
}

void DriverClient::tap(const Json& finder) {
  call({{"command", "tap"}, {"finder", finder}});
}

void DriverClient::longPress(const Json& finder, int holdMs) {
  call({{"command", "longPress"}, {"finder", finder}, {"holdMs", holdMs}});
}

void DriverClient::enterText(const Json& finder, const std::string& text) {
  call({{"command", "enterText"}, {"finder", finder}, {"text", text}});
}

void DriverClient::key(int keyCode, int modifiers, const std::string& character) {
  call({{"command", "key"},
        {"keyCode", keyCode},
        {"modifiers", modifiers},
        {"character", character}});
}

void DriverClient::wheel(const Json& finder, double dy, double dx) {
  call({{"command", "wheel"}, {"finder", finder}, {"dx", dx}, {"dy", dy}});
}

// The socket wait gets 30 s beyond the driver's own `timeoutMs`, so the driver's timeout reply
// arrives before this read gives up.
int64_t DriverClient::waitFor(const Json& finder, int timeoutMs, bool present) {
  return call({{"command", "waitFor"},
               {"finder", finder},
               {"timeoutMs", timeoutMs},
               {"present", present}},
              Millis(timeoutMs + 30000))
      .at("atUs")
      .get<int64_t>();
}

std::string DriverClient::readText(const Json& finder) {
  return call({{"command", "readText"}, {"finder", finder}}).at("text").get<std::string>();
}

std::vector<std::string> DriverClient::texts() {
  return call({{"command", "texts"}}).at("texts").get<std::vector<std::string>>();
}

void DriverClient::screenshot(const std::string& path) {
  call({{"command", "screenshot"}, {"path", path}});
}

}  // namespace toolkit
