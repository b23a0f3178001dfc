// Shared pieces of the image tests: a tiny HTTP server on 127.0.0.1 that counts requests, a
// temporary folder, image bytes made on the fly, and waiting for worker results.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/painting/bitmap.h"
#include "toolkit/testing/temp_dir.h"
#include "toolkit/testing/widget_tester.h"

namespace images_test {

using Bytes = std::vector<uint8_t>;

struct Response {
  int status = 200;
  std::string body;
  std::string extraHeaders;  // "Location: ...\r\n"
};

// A socket listening on 127.0.0.1 at a port the system picks; `port` is set to it.
inline int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Serves fixed responses by path, one request per connection; counts requests per path.
class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::map<std::string, Response> routes) : routes_(std::move(routes)) {
    fd_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  int totalHits() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [_, h] : hits_)
      n += h;
    return n;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
      }
      const size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
      const std::string path =
          sp1 == std::string::npos ? "" : request.substr(sp1 + 1, sp2 - sp1 - 1);
      Response r{404, "not here", ""};
      {
        std::lock_guard lock(mutex_);
        ++hits_[path];
        if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
      }
      std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                         " X\r\nContent-Length: " + std::to_string(r.body.size()) +
                         "\r\nConnection: close\r\n" + r.extraHeaders + "\r\n";
      std::string all = head + r.body;
      for (size_t off = 0; off < all.size();) {
        ssize_t n = ::send(c, all.data() + off, all.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += size_t(n);
      }
      ::close(c);
    }
  }

  std::map<std::string, Response> routes_;
  mutable std::mutex mutex_;
  std::map<std::string, int> hits_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Accepts connections on 127.0.0.1 and never answers: a server that hangs mid-request. Counts
// the connections it took and keeps them open until destroyed.
class SilentServer {
 public:
  SilentServer() {
    fd_ = listenOnLoopback(port_);
    thread_ = std::thread([this] {
      std::vector<int> held;
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        held.push_back(c);
        ++accepted_;
      }
      for (int c : held)
        ::close(c);
    });
  }
  ~SilentServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

using ::toolkit::testing::TempDir;

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A PNG whose left half is `left` and right half `right`.
inline std::string twoColourPng(int w, int h, toolkit::Color left, toolkit::Color right) {
  toolkit::Bitmap b(w, h);
  b.fill(left);
  for (int y = 0; y < h; ++y) {
    for (int x = w / 2; x < w; ++x) {
      auto* row = reinterpret_cast<uint32_t*>(b.data() + size_t(y) * b.stride());
      row[x] = right.value;  // opaque colours are their own premultiplied form
    }
  }
  TempDir dir;
  b.writePng((dir.path() / "x.png").string());
  return readFile(dir.path() / "x.png");
}

// The start of a PNG that declares width x height pixels (signature, IHDR, a bit of IDAT): what
// a hostile server sends to make a client allocate the whole picture.
inline std::string pngDeclaring(uint32_t width, uint32_t height) {
  auto crc32 = [](const std::string& data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : data) {
      c ^= ch;
      for (int k = 0; k < 8; ++k)
        c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(uint32_t(data.size())) + type + data + be32(crc32(type + data));
  };
  std::string ihdr = be32(width) + be32(height) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
         chunk("IDAT", std::string(64, '\0'));
}

// Pumps frames until `done` holds, giving worker threads real time; fails after `limit`.
inline bool pumpUntil(toolkit::WidgetTester& tester, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    tester.pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ADD_FAILURE() << "condition not reached in time";
  return false;
}

// The loop alone (no frames) until `done` holds.
inline bool runUntil(toolkit::EventLoop& loop, const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    loop.runUntilIdle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ADD_FAILURE() << "condition not reached in time";
  return false;
}

}  // namespace images_test
