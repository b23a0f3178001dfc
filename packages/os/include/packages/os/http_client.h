#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/future.h"

namespace packages::os {

// Request headers in the order they are sent, e.g. {"Content-Type", "application/json"}.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  long statusCode = 0;  // whatever the server answered, 4xx and 5xx included
  std::string body;
};

struct HttpClientOptions {
  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds totalTimeout{60000};
};

// HTTP over libcurl. Each request runs on a worker thread of its own; its future completes on
// the loop that was current when the client was made. Construct, call and destroy on that
// loop's thread; the loop must outlive the client. Header values are never logged (they carry
// credentials).
class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  // Aborts the requests still running and waits for their threads; their futures are
  // abandoned (never complete).
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // POSTs `body`. Completes with the server's status and body whatever the status; fails with
  // Error(argument) for a URL that is not http or https, Error(timeout) when the server takes
  // too long, and Error(io) for any other transport failure (refused, unknown host, TLS).
  toolkit::Future<HttpResponse> post(std::string url, HttpHeaders headers, std::string body);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace packages::os
