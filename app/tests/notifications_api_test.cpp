// Notifications and push messages through the real clients, a temporary backend and, for the
// push, a local HTTP server that records the exact bytes it receives.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/notifications_api.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "support/backend_fixture.h"
#include "toolkit/foundation/debug_log.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Answers every request with a fixed status and keeps the raw request bytes.
class RecordingHttpServer {
 public:
  // Binds a TCP socket on loopback with port 0 so the kernel picks a free port, reads the chosen
  // port back with getsockname, and only then starts the serving thread; throws if socket, bind or
  // listen fails.
  explicit RecordingHttpServer(int status) : status_(status) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 4) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // getsockname gives the port in network byte order; url() uses this converted value.
    port_ = ntohs(addr.sin_port);
    // Started last, after fd_ and port_ are set, because serve reads fd_.
    thread_ = std::thread([this] { serve(); });
  }
  // stopping_ ends the loop between requests; shutting down and closing fd_ makes a pending accept
  // fail so serve returns and join can complete.
  ~RecordingHttpServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }

  // The path /fcm/send is the one the push test expects on the request line.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/fcm/send"; }
  // Returns a copy made under the lock, so the caller can read it while the serving thread keeps
  // appending.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Handles one connection at a time: reads until the headers and the declared body have arrived,
  // records the raw bytes, answers with the fixed status and a nine-byte JSON body, then closes
  // the connection.
  void serve() {
    while (!stopping_) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string raw;
      char buffer[4096];
      // npos means the full request length is not known yet; it becomes known once the blank line
      // ending the headers has arrived.
      std::size_t wanted = std::string::npos;
      while (wanted == std::string::npos || raw.size() < wanted) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        // A closed or failed connection ends the read, and whatever has arrived is recorded.
        if (n <= 0) break;
        raw.append(buffer, static_cast<std::size_t>(n));
        const std::size_t headerEnd = raw.find("\r\n\r\n");
        if (wanted == std::string::npos && headerEnd != std::string::npos) {
          const std::size_t at = raw.find("Content-Length: ");
          // 16 is the length of "Content-Length: ", and a missing header means no body. Example:
          // headers ending at offset 120 with Content-Length: 50 give wanted = 120 + 4 + 50 = 174.
          const std::size_t length = at == std::string::npos ? 0 : std::stoul(raw.substr(at + 16));
          wanted = headerEnd + 4 + length;
        }
      }
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(raw);
      }
      // The body is exactly nine bytes to match its Content-Length. The response is sent with
      // MSG_NOSIGNAL, so a client that has already hung up does not raise SIGPIPE in the test
      // process.
      const std::string answer = "HTTP/1.1 " + std::to_string(status_) +
                                 " Answer\r\nContent-Length: 9\r\nConnection: close\r\n\r\n"
                                 "{\"x\":\"y\"}";
      ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  int status_;
  int fd_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it on the test thread while serve reads it.
  std::atomic<bool> stopping_ = false;
  // mutable so the const requests() can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port nobody listens on: bound once, then released.
std::string refusedUrl() {
  // Binding to port 0 makes the kernel pick a free port; once the socket is closed nothing listens
  // there, so connecting is refused unless another socket takes the port in between.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/fcm/send";
}

// The push test expects this key in the Authorization header, and the outcome test checks it is in
// no log line.
constexpr char kServerKey[] = "AAAA-secret-server-key";

class NotificationsApiTest : public testing::BackendTest {
 protected:
  // Runs before each test: the app settings hold the server key that a push reads, and "me" is
  // signed in with the full name that saveNotification copies into the stored record.
  NotificationsApiTest() {
    AppModel::instance().setAppInfo({{fields::kFirebaseServerKey, kServerKey}});
    backend.signIn("me", {{fields::kUserFullname, "Ann Lee"}});
  }

  // Builds a client for the given push endpoint; tests that don't care about the push use the
  // default loopback address.
  NotificationsApi api(std::string endpoint = "http://127.0.0.1:1/fcm/send") {
    return NotificationsApi(backend.db, UserModel::instance(), AppModel::instance(),
                            PushOptions{.endpoint = std::move(endpoint)});
  }

  // Document ids in the snapshot's order, so the order can be compared with ElementsAre.
  std::vector<std::string> idsOfStream(const backend::QuerySnapshot& snap) {
    std::vector<std::string> out;
    for (const auto& doc : snap.docs())
      out.push_back(doc.id());
    return out;
  }
};

TEST_F(NotificationsApiTest, PushRequestCarriesExactHeadersAndBody) {
  RecordingHttpServer server(200);
  toolkit::DebugLogCapture log(false);
  NotificationsApi notifications = api(server.url());

  // The message contains quotes, so the body check below also shows that they are escaped in the
  // JSON.
  backend.await(notifications.sendPushNotification("Ann, liked your profile \"ok\"", "me", "like",
                                                   "device-token-1"));

  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& raw = requests[0];
  // Compared byte for byte: the key order, the fixed title, color, sound and click action, a null
  // call_info, and the message, sender, type and token passed in.
  const std::string expectedBody =
      R"({"notification":{"title":"Orvella Chat","body":"Ann, liked your profile \"ok\"",)"
      R"("color":"#987dfa","sound":"default"},"priority":"high","data":{"click_action":)"
      R"("ORVELLA_NOTIFICATION_CLICK","n_type":"like","n_sender_id":"me","call_info":null,)"
      R"("status":"done"},"to":"device-token-1"})";
  EXPECT_EQ(raw.substr(0, raw.find("\r\n")), "POST /fcm/send HTTP/1.1");
  EXPECT_THAT(raw, HasSubstr("\r\nContent-Type: application/json; charset=utf-8\r\n"));
  EXPECT_THAT(raw, HasSubstr("\r\nAuthorization: key=AAAA-secret-server-key\r\n"));
  // The first and last positions are equal only when the header appears exactly once.
  EXPECT_EQ(raw.find("Content-Type:"), raw.rfind("Content-Type:")) << "one content type only";
  // The body is everything after the blank line that ends the headers.
  EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), expectedBody);
  EXPECT_THAT(log.lines(), ElementsAre("sendPushNotification() -> success"));
}

TEST_F(NotificationsApiTest, ServerKeyIsReadWhenSending) {
  RecordingHttpServer server(200);
  NotificationsApi notifications = api(server.url());
  // Changed after the client is built, and the request must carry the new key, so the key is read
  // at send time, not when the client is built.
  AppModel::instance().setAppInfo({{fields::kFirebaseServerKey, "rotated-key"}});

  backend.await(notifications.sendPushNotification("hi", "me", "message", ""));

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_THAT(server.requests()[0], HasSubstr("\r\nAuthorization: key=rotated-key\r\n"));
  // No device token: still posted, with "to" empty.
  EXPECT_THAT(server.requests()[0], HasSubstr(R"("to":""})"));
}

TEST_F(NotificationsApiTest, EveryOutcomeCompletesAndOnlySuccessOrTransportErrorsAreLogged) {
  struct Case {
    int status;  // 0: nobody listens
    std::vector<std::string> logPrefixes;
  };
  // Non-2xx answers complete quietly with no log line. A 200 logs success and a refused connection
  // logs one error line, whose start is the only fixed part.
  const std::vector<Case> cases{
      {200, {"sendPushNotification() -> success"}},
      {401, {}},
      {500, {}},
      {0, {"sendPushNotification() -> error: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // optional so the refused case has no server at all; emplace starts a fresh server on a new
    // port for each case.
    std::optional<RecordingHttpServer> server;
    if (c.status != 0) server.emplace(c.status);
    NotificationsApi notifications = api(server ? server->url() : refusedUrl());
    // Created after the server and client, so only this case's send is captured.
    toolkit::DebugLogCapture log(false);

    EXPECT_NO_THROW(backend.await(notifications.sendPushNotification("t", "me", "visit", "tok")));

    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), c.logPrefixes.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // rfind with position 0 checks that the line starts with the prefix.
      EXPECT_EQ(lines[i].rfind(c.logPrefixes[i], 0), 0u) << lines[i];
      // Whatever the outcome, the key must not show up in a log line.
      EXPECT_THAT(lines[i], Not(HasSubstr(kServerKey)));
    }
    EXPECT_TRUE(backend.uncaughtErrors().empty());
  }
}

TEST_F(NotificationsApiTest, PushWithoutLoadedSettingsIsLoggedNotThrown) {
  // Settings never loaded: the key cannot be read, and the send still completes.
  AppModel::resetForTesting();
  // Built directly against a refused endpoint, so the send fails either way; that failure must
  // come out as exactly one error line and not as an exception.
  NotificationsApi notifications(backend.db, UserModel::instance(), AppModel::instance(),
                                 PushOptions{.endpoint = refusedUrl()});
  toolkit::DebugLogCapture log(false);
  EXPECT_NO_THROW(backend.await(notifications.sendPushNotification("t", "me", "like", "")));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr("sendPushNotification() -> error: "));
}

TEST_F(NotificationsApiTest, SavedNotificationCarriesTheSenderRecord) {
  NotificationsApi notifications = api();
  toolkit::DebugLogCapture log(false);
  // saveNotification returns nothing, so settle lets the write finish before the store is read.
  notifications.saveNotification("Ann, visited", "you", "visit");
  backend.settle();

  // Exactly one document must exist; its generated id is then used to read it back.
  const std::vector<std::string> ids = backend.idsIn(collections::kNotifications);
  ASSERT_EQ(ids.size(), 1u);
  const backend::Map stored =
      *backend.read(std::string(collections::kNotifications) + "/" + ids[0]);
  // Field names in the order the stored map yields them; ElementsAre requires exactly these eight,
  // in this order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored)
    keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("n_sender_id", "n_sender_fullname", "n_sender_photo_link",
                                "n_receiver_id", "n_type", "n_message", "n_read", "timestamp"));
  EXPECT_EQ(stored.find("n_sender_id")->asString(), "me");
  EXPECT_EQ(stored.find("n_sender_fullname")->asString(), "Ann Lee");
  // The photo link is the fixture's photo base followed by the sender id.
  EXPECT_EQ(stored.find("n_sender_photo_link")->asString(),
            std::string(app::testing::kUnreachablePhotoBase) + "me");
  EXPECT_EQ(stored.find("n_receiver_id")->asString(), "you");
  EXPECT_EQ(stored.find("n_type")->asString(), "visit");
  EXPECT_EQ(stored.find("n_message")->asString(), "Ann, visited");
  EXPECT_FALSE(stored.find("n_read")->asBool());
  // Only the type is checked, because the value depends on when the write ran.
  EXPECT_TRUE(stored.find("timestamp")->is<backend::Timestamp>());
  EXPECT_THAT(log.lines(), ElementsAre("saveNotification() -> success"));
}

TEST_F(NotificationsApiTest, StreamShowsOnlyReceivedNewestFirstAndResendsAfterRead) {
  // Two notifications for "me" at times 100 and 200, and one for "you" at 300, which is the newest
  // but must not appear.
  const std::string base = std::string(collections::kNotifications) + "/";
  backend.write(
      base + "old",
      {{"n_receiver_id", "me"}, {"n_read", false}, {"timestamp", backend::Timestamp{100, 0}}});
  backend.write(
      base + "new",
      {{"n_receiver_id", "me"}, {"n_read", false}, {"timestamp", backend::Timestamp{200, 0}}});
  backend.write(
      base + "other",
      {{"n_receiver_id", "you"}, {"n_read", false}, {"timestamp", backend::Timestamp{300, 0}}});
  NotificationsApi notifications = api();
  std::vector<backend::QuerySnapshot> seen;
  toolkit::StreamSubscription sub = notifications.getNotifications().listen(
      {.onData = [&](const backend::QuerySnapshot& s) { seen.push_back(s); }});
  // Waits for the first snapshot; it is newest first, so "new" (200) comes before "old" (100).
  ASSERT_TRUE(backend.pumpUntil([&] { return seen.size() == 1; }));
  EXPECT_THAT(idsOfStream(seen[0]), ElementsAre("new", "old"));

  // Marking "old" read must bring a new snapshot that still holds it. It stays last because its
  // timestamp is unchanged.
  backend.await(backend.db.doc(base + "old").update({{"n_read", true}}));
  ASSERT_TRUE(backend.pumpUntil(
      [&] { return !seen.empty() && seen.back().docs().back().get("n_read")->asBool(); }));
  EXPECT_THAT(idsOfStream(seen.back()), ElementsAre("new", "old"));
}

// r1 and r2 were received by "me", s1 was sent by "me", and x1 involves neither, so it survives
// both deletes.
TEST_F(NotificationsApiTest, BulkDeletesTakeOnlyTheirOwnSide) {
  const std::string base = std::string(collections::kNotifications) + "/";
  backend.write(base + "r1", {{"n_receiver_id", "me"}, {"n_sender_id", "you"}});
  backend.write(base + "r2", {{"n_receiver_id", "me"}, {"n_sender_id", "them"}});
  backend.write(base + "s1", {{"n_receiver_id", "you"}, {"n_sender_id", "me"}});
  backend.write(base + "x1", {{"n_receiver_id", "you"}, {"n_sender_id", "them"}});
  NotificationsApi notifications = api();
  toolkit::DebugLogCapture log(false);

  // Received ones are all gone once the call completes.
  backend.await(notifications.deleteUserNotifications());
  EXPECT_THAT(backend.idsIn(collections::kNotifications), ElementsAre("s1", "x1"));

  // Sent ones go after the call has returned.
  notifications.deleteUserSentNotifications();
  EXPECT_THAT(backend.idsIn(collections::kNotifications), ElementsAre("s1", "x1"));
  // Runs the pending deletion of the sent side.
  backend.settle();
  EXPECT_THAT(backend.idsIn(collections::kNotifications), ElementsAre("x1"));
  // One log line for each call that removed something.
  EXPECT_THAT(log.lines(), ElementsAre("deleteUserNotifications() -> deleted",
                                       "deleteUserSentNotifications() -> deleted"));

  // Nothing to delete: nothing logged.
  log.clear();
  // Neither side has a matching document left for "me"; both calls still complete, and x1 is
  // untouched.
  backend.await(notifications.deleteUserNotifications());
  notifications.deleteUserSentNotifications();
  backend.settle();
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace app
