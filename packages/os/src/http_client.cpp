/*
 * Runs HTTP POST requests with libcurl, each on its own worker thread, and delivers each result on
 * the event loop that created the client. post checks the scheme and header text on the calling
 * thread, stores a completer under a fresh id and starts a worker that performs the transfer and
 * posts an Outcome back. That posted task joins and drops the worker, then completes the matching
 * completer. Workers read only the options and the abort flag, while the id-keyed maps are touched
 * on the main thread alone. Destroying the client raises the flag and joins every worker.
 */
#include "packages/os/http_client.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "toolkit/async/error.h"
#include "toolkit/async/event_loop.h"

namespace packages::os {
namespace {

struct Request {
  std::string url;
  HttpHeaders headers;
  std::string body;
};

// What a worker hands back to the main thread: plain data only, no futures.
struct Outcome {
  bool ok = false;
  HttpResponse response;
  toolkit::ErrorKind kind = toolkit::ErrorKind::io;
  std::string message;
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A CR or LF would let a value start a header (or a body) of its own.
bool isSafeHeaderText(std::string_view text) {
  return text.find_first_of("\r\n", 0) == std::string_view::npos &&
         text.find('\0') == std::string_view::npos;
}

// libcurl treats a return smaller than size * count as an error and aborts, so the whole piece is
// always taken.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// libcurl polls this during the transfer; a non-zero return aborts it with
// CURLE_ABORTED_BY_CALLBACK, which perform maps to cancelled.
int checkAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

Outcome perform(const Request& request, const HttpClientOptions& options,
                std::atomic<bool>& aborting) {
  Outcome outcome;
  // A failed handle leaves ok false with the default io kind.
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    outcome.message = "Cannot start an HTTP request";
    return outcome;
  }
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  // "Expect: 100-continue" only adds a round trip for the small bodies sent here.
  headers = curl_slist_append(headers, "Expect:");
  char errorText[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Matches the scheme check in post at the libcurl level.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its timeouts, which matters because the transfer runs on
  // a worker thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &outcome.response.body);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
  // The progress callback only fires with NOPROGRESS off; without it checkAbort never runs and
  // destroying the client waits on the transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &aborting);

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    outcome.ok = true;
    // An HTTP error status such as 401 still counts as ok; only transport failures fail the
    // future.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.response.statusCode);
  } else {
    outcome.kind = code == CURLE_OPERATION_TIMEDOUT    ? toolkit::ErrorKind::timeout
                   : code == CURLE_ABORTED_BY_CALLBACK ? toolkit::ErrorKind::cancelled
                                                       : toolkit::ErrorKind::io;
    // The error buffer holds libcurl's detailed text when it was filled, otherwise the generic
    // text for the code is used.
    outcome.message = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return outcome;
}

}  // namespace

// Held by shared_ptr so that a task posted by a worker can find out through a weak_ptr whether the
// client still exists.
struct HttpClient::Shared {
  toolkit::EventLoop* loop = nullptr;
  HttpClientOptions options;
  std::atomic<bool> aborting{false};
  // Main thread only.
  std::uint64_t nextId = 1;
  // pending and workers use the same ids, and an entry leaves either map only in the task its
  // worker posts back.
  std::map<std::uint64_t, toolkit::Completer<HttpResponse>> pending;
  std::map<std::uint64_t, std::thread> workers;
};

HttpClient::HttpClient(HttpClientOptions options) : shared_(std::make_shared<Shared>()) {
  // curl_global_init must run once per process before any handle is used; call_once covers every
  // client.
  static std::once_flag curlReady;
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Throws when no event loop is current, so a client can only be created on a loop's thread.
  shared_->loop = &toolkit::EventLoop::currentOrThrow();
  shared_->options = options;
}

// Joining here keeps `shared`, the options and the flag alive for every worker; tasks posted
// afterwards see an expired weak_ptr and leave their futures uncompleted.
HttpClient::~HttpClient() {
  shared_->aborting = true;
  for (auto& [id, worker] : shared_->workers)
    worker.join();
}

toolkit::Future<HttpResponse> HttpClient::post(std::string url, HttpHeaders headers,
                                               std::string body) {
  // Checked up front so that a bad URL fails at once with argument, before any thread starts.
  if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
    return toolkit::Future<HttpResponse>::error(
        toolkit::Error(toolkit::ErrorKind::argument, "Only http and https URLs can be requested"));
  }
  for (const auto& [name, value] : headers) {
    // Rejects an empty name, a colon in the name and any CR, LF or NUL in name or value, e.g. the
    // value "v\r\nInjected: 1" from the tests.
    if (name.empty() || !isSafeHeaderText(name) || name.find(':') != std::string::npos ||
        !isSafeHeaderText(value)) {
      return toolkit::Future<HttpResponse>::error(toolkit::Error(
          toolkit::ErrorKind::argument, "HTTP header \"" + name + "\" is not a valid header"));
    }
  }
  Shared& shared = *shared_;
  const std::uint64_t id = shared.nextId++;
  toolkit::Completer<HttpResponse> completer(*shared.loop);
  shared.pending.emplace(id, completer);

  std::weak_ptr<Shared> weak = shared_;
  Request request{std::move(url), std::move(headers), std::move(body)};
  // The worker touches only its request, the options and the abort flag (all outlive it: the
  // destructor joins it); the result goes back as a task that finds the client, if still there.
  shared.workers.emplace(
      id, std::thread([&shared, weak, id, request = std::move(request)] {
        // Runs on the worker thread; perform blocks until the transfer ends, times out or sees the
        // abort flag.
        Outcome outcome = perform(request, shared.options, shared.aborting);
        // The outcome moves to the loop's thread, the only one allowed to touch the maps.
        shared.loop->postFromAnyThread([weak, id, outcome = std::move(outcome)]() mutable {
          std::shared_ptr<Shared> alive = weak.lock();
          if (!alive) return;
          if (auto worker = alive->workers.find(id); worker != alive->workers.end()) {
            // The worker has nothing left to do but return from postFromAnyThread, so this join
            // waits at most for that.
            worker->second.join();
            alive->workers.erase(worker);
          }
          auto entry = alive->pending.find(id);
          if (entry == alive->pending.end()) return;
          // Copied and erased before completing, so code run by complete sees the map without this
          // entry.
          toolkit::Completer<HttpResponse> done = entry->second;
          alive->pending.erase(entry);
          if (outcome.ok) {
            done.complete(std::move(outcome.response));
          } else {
            done.completeError(toolkit::makeError(outcome.kind, outcome.message));
          }
        });
      }));
  return completer.future();
}

}  // namespace packages::os
