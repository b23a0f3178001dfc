/*
 * Exercises HttpClient against a local single-connection server: a normal POST, an error status, a
 * refused connection, a timeout, rejected input and destruction in mid-request. Each test makes
 * its event loop current through LoopScope, which the client requires, and settles futures by
 * running that loop.
 */
#include "packages/os/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "settle.h"

namespace packages::os {
namespace {

using namespace std::chrono_literals;

// A one-connection HTTP server on 127.0.0.1: reads one request, records it and answers with the
// given status and body, or never answers when `answer` is false.
class TinyServer {
 public:
  TinyServer(int status, std::string body, bool answer = true) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 in the zeroed address lets the system pick a free port, and getsockname then reads
    // which one it chose.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 1);
    // The thread serves at most one connection; the destructor's shutdown makes a pending accept
    // fail so the thread can end.
    thread_ = std::thread([this, status, body = std::move(body), answer] {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string received = readRequest(client);
      {
        std::lock_guard lock(mutex_);
        request_ = received;
      }
      if (answer) {
        const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                  " X\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        // MSG_NOSIGNAL avoids SIGPIPE if the client has already closed the connection.
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      } else {
        // Holds the connection open without a reply until the destructor sets stop_, which the
        // timeout and abort tests rely on.
        while (!stop_)
          std::this_thread::sleep_for(5ms);
      }
      close(client);
    });
  }
  ~TinyServer() {
    stop_ = true;
    // Wakes accept in the thread when no client ever connected, as in the refused-connection test.
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  std::string url(const std::string& path = "/send") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string request() {
    std::lock_guard lock(mutex_);
    return request_;
  }

 private:
  static std::string readRequest(int client) {
    std::string data;
    char buffer[4096];
    std::size_t expected = std::string::npos;
    // Reads until the headers end, then until the announced body has arrived; headers ending at
    // byte 96 with a 20-byte body give expected = 96 + 4 + 20 = 120. A closed or failed socket
    // stops the loop early.
    while (expected == std::string::npos || data.size() < expected) {
      const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
      const auto headersEnd = data.find("\r\n\r\n");
      if (expected == std::string::npos && headersEnd != std::string::npos) {
        const auto at = data.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoul stops at the CR after the digits.
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
        expected = headersEnd + 4 + length;
      }
    }
    return data;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string request_;
  std::thread thread_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  toolkit::EventLoop loop;
  toolkit::LoopScope scope{loop};
};

TEST_F(HttpClientTest, PostsHeadersAndBodyAndReturnsStatusAndBody) {
  TinyServer server(200, R"({"success":1})");
  HttpClient client;
  const std::string body = R"({"to":"/topics/x","data":{"n":"hi"}})";
  auto future = client.post(
      server.url(), {{"Content-Type", "application/json"}, {"Authorization", "key=secret"}}, body);
  const auto& state = testing::settle(loop, future);
  ASSERT_FALSE(state.hasError()) << toolkit::describeException(state.error());
  EXPECT_EQ(state.value().statusCode, 200);
  EXPECT_EQ(state.value().body, R"({"success":1})");

  const std::string request = server.request();
  // rfind at position 0 checks that the request starts with this line.
  EXPECT_EQ(request.rfind("POST /send HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nAuthorization: key=secret\r\n"), std::string::npos);
  EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
}

TEST_F(HttpClientTest, AnErrorStatusIsAResponseNotAFailure) {
  TinyServer server(401, "unauthorised");
  HttpClient client;
  const auto& state = testing::settle(loop, client.post(server.url(), {}, "{}"));
  // A 401 reply completes the future normally, leaving status handling to the caller.
  ASSERT_FALSE(state.hasError());
  EXPECT_EQ(state.value().statusCode, 401);
  EXPECT_EQ(state.value().body, "unauthorised");
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithAnIoError) {
  int port;
  {
    TinyServer closed(200, "");
    port = std::stoi(closed.url().substr(17));
  }
  // The server was destroyed at the end of the block, so nothing listens on that port and the
  // connection is refused.
  HttpClient client;
  EXPECT_EQ(testing::failureKind(
                loop, client.post("http://127.0.0.1:" + std::to_string(port) + "/", {}, "")),
            toolkit::ErrorKind::io);
}

TEST_F(HttpClientTest, ASilentServerTimesOut) {
  TinyServer server(200, "", /*answer=*/false);
  // The 300 ms total limit ends the transfer, since the server never answers.
  HttpClient client({.connectTimeout = 2000ms, .totalTimeout = 300ms});
  EXPECT_EQ(testing::failureKind(loop, client.post(server.url(), {}, "x")),
            toolkit::ErrorKind::timeout);
}

TEST_F(HttpClientTest, RefusesWhatIsNotAPlainHttpRequest) {
  HttpClient client;
  EXPECT_EQ(testing::failureKind(loop, client.post("file:///etc/passwd", {}, "")),
            toolkit::ErrorKind::argument);
  EXPECT_EQ(testing::failureKind(loop, client.post("ftp://127.0.0.1/", {}, "")),
            toolkit::ErrorKind::argument);
  // Port 1 is never contacted, because the header check fails before any thread starts.
  EXPECT_EQ(testing::failureKind(
                loop, client.post("http://127.0.0.1:1/", {{"X-A", "v\r\nInjected: 1"}}, "")),
            toolkit::ErrorKind::argument);
  EXPECT_EQ(testing::failureKind(loop, client.post("http://127.0.0.1:1/", {{"Bad:Name", "v"}}, "")),
            toolkit::ErrorKind::argument);
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsARunningRequestPromptly) {
  TinyServer server(200, "", /*answer=*/false);
  auto client = std::make_unique<HttpClient>();
  auto future = client->post(server.url(), {}, "x");
  std::this_thread::sleep_for(100ms);  // let the request reach the server
  const auto started = std::chrono::steady_clock::now();
  // Destruction sets the abort flag and joins the worker, and the 3 s bound shows that the abort
  // ended the transfer instead of it waiting on the silent server.
  client.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  loop.runUntilIdle();
  // The task the worker posted finds the client gone and returns, so the future stays pending.
  EXPECT_FALSE(future.isCompleted());
}

}  // namespace
}  // namespace packages::os
