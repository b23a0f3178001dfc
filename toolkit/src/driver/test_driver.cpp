// The driver's socket side: one thread accepts connections on 127.0.0.1 and reads requests;
// each request runs as a task on the main thread, and the thread writes its answer back.
#include "toolkit/driver/test_driver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>

#include "driver_commands.h"
#include "toolkit/foundation/debug_log.h"

namespace toolkit {

namespace {

using driver_detail::CommandRunner;
using driver_detail::Json;

// A request line longer than this is not a request: the connection is closed.
constexpr size_t kMaxRequestBytes = 1 << 20;

// Compares in time that does not depend on where the texts first differ.
bool sameToken(const std::string& given, const std::string& expected) {
  unsigned char diff = given.size() == expected.size() ? 0 : 1;
  for (size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ expected[i % expected.size()]);
  return diff == 0;
}

bool sendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// What the main thread's tasks reach; the runner is dropped (on the main thread) when the
// driver stops, so tasks still queued then answer that the driver is gone.
struct MainSide {
  std::unique_ptr<CommandRunner> runner;
};

class SocketDriver final : public TestDriver {
 public:
  SocketDriver(WidgetsBinding& binding, TestDriverSettings settings)
      : loop_(binding.loop()),
        token_(std::move(settings.token)),
        main_(std::make_shared<MainSide>()) {
    if (token_.size() < kMinTestDriverTokenLength) {
      throw std::invalid_argument("the test driver's token is too short");
    }
    main_->runner = std::make_unique<CommandRunner>(binding);
    listen(settings.port);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
      ::close(listenFd_);
      throw std::runtime_error("the test driver cannot make its stop pipe");
    }
    thread_ = std::thread([this] { serve(); });
  }

  ~SocketDriver() override {
    stopping_ = true;
    const char byte = 1;
    (void)!::write(stopPipe_[1], &byte, 1);
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    ::close(listenFd_);
    main_->runner.reset();
  }

  int port() const override { return port_; }

 private:
  void listen(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("the test driver cannot make a socket");
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The loopback address only: nothing on another machine can reach the driver.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 4) != 0) {
      const std::string why = std::strerror(errno);
      ::close(listenFd_);
      throw std::runtime_error(
          "the test driver cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
    }
    socklen_t size = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }

  // Waits for `fd` to be readable; false when the driver stops first.
  bool waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (!stopping_) {
      const int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (fds[1].revents & POLLIN)) return false;
      if (fds[0].revents) return true;
    }
    return false;
  }

  void serve() {
    while (waitReadable(listenFd_)) {
      const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      serveConnection(client);
      ::close(client);
    }
  }

  void serveConnection(int fd) {
    std::string buffer;
    char chunk[4096];
    while (waitReadable(fd)) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      buffer.append(chunk, size_t(n));
      for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
        const std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        if (!answer(fd, line)) return;
      }
      if (buffer.size() > kMaxRequestBytes) return;
    }
  }

  // Answers one request line; false when the connection must end.
  bool answer(int fd, const std::string& line) {
    Json request = Json::parse(line, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
      return sendAll(fd, Json{{"ok", false}, {"error", "not a JSON object"}}.dump() + "\n");
    }
    const auto token = request.find("token");
    if (token == request.end() || !token->is_string() ||
        !sameToken(token->get<std::string>(), token_)) {
      // A wrong token ends the connection: guessing needs a new connection each time.
      sendAll(fd, Json{{"ok", false}, {"error", "refused: wrong or missing token"}}.dump() + "\n");
      return false;
    }
    request.erase("token");
    const std::optional<std::string> reply = runOnMainThread(std::move(request));
    if (!reply) return false;
    return sendAll(fd, *reply + "\n");
  }

  // Nothing when the driver stops before the main thread answered.
  std::optional<std::string> runOnMainThread(Json request) {
    auto promise = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answer = promise->get_future();
    loop_.postFromAnyThread([main = main_, request = std::move(request), promise] {
      auto replied = std::make_shared<bool>(false);
      auto reply = [promise, replied](Json reply) {
        if (std::exchange(*replied, true)) return;
        promise->set_value(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
      };
      if (!main->runner) {
        reply(Json{{"ok", false}, {"error", "the driver stopped"}});
        return;
      }
      main->runner->run(request, reply);
    });
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      if (stopping_) return std::nullopt;
    }
    return answer.get();
  }

  EventLoop& loop_;
  const std::string token_;
  std::shared_ptr<MainSide> main_;
  int listenFd_ = -1;
  int port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace

bool testDriverCompiledIn() {
  return true;
}

std::unique_ptr<TestDriver> startTestDriver(WidgetsBinding& binding, TestDriverSettings settings) {
  return std::make_unique<SocketDriver>(binding, std::move(settings));
}

}  // namespace toolkit
