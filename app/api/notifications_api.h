#pragma once

#include <memory>
#include <string>

#include "backend/documents.h"
#include "packages/os/http_client.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"

namespace app {

class UserModel;
class AppModel;

// The push service's send address: ORVELLA_PUSH_ENDPOINT when the environment sets it (a
// deployment setting, as the backend folder is; tests point it at this machine), else the
// service's own address.
std::string defaultPushEndpoint();

// Where push messages go and which HTTP client carries them. The defaults reach the push
// service; tests point `endpoint` at a local server.
struct PushOptions {
  std::string endpoint = defaultPushEndpoint();
  // Shared so that a request in flight keeps its client when the NotificationsApi is dropped;
  // null makes a client of its own.
  std::shared_ptr<packages::os::HttpClient> http;
};

// The identifier the receiving apps register for a tap on a push message.
inline constexpr char kPushClickAction[] = "ORVELLA_NOTIFICATION_CLICK";

// In-app notifications ("Notifications") of the signed-in user and push messages to other
// users' devices. Main thread only. `db`, `userModel` and `appModel` must outlive the object;
// work it leaves running (adds, sent-notification deletes, pushes) holds what it needs itself.
// While no user is held, operations with a future fail it, the stream delivers the error and
// ends, and those without either report to the uncaught-error handler; none throws at the call.
class NotificationsApi {
 public:
  NotificationsApi(backend::Documents& db, UserModel& userModel, AppModel& appModel,
                   PushOptions push = {});

  // Adds a notification from the signed-in user to `receiverId` and returns without waiting;
  // a failed add reaches the loop's uncaught-error handler.
  void saveNotification(std::string text, std::string receiverId, std::string type);

  // Posts one push message with the server key current in the AppModel. Completes once the
  // request was answered or failed; never fails. Only the status is read.
  toolkit::Future<void> sendPushNotification(std::string body, std::string senderId,
                                             std::string type, std::string deviceToken);

  // The signed-in user's received notifications, newest first, re-sent whole after each change.
  toolkit::Stream<backend::QuerySnapshot> getNotifications();

  // Deletes every notification the signed-in user received; completes when all are deleted and
  // fails with the first failed read or delete.
  toolkit::Future<void> deleteUserNotifications();

  // Deletes every notification the signed-in user sent; completes once all are deleted and fails
  // with the first failed read or delete (unawaited, the failure is uncaught).
  toolkit::Future<void> deleteUserSentNotifications();

  // The JSON body of a push message, keys in the order the push service documents them.
  static std::string pushBody(const std::string& body, const std::string& senderId,
                              const std::string& type, const std::string& deviceToken);

 private:
  // saveNotification's add; throws Error(uninitialised) while no user is held.
  void add(std::string text, std::string receiverId, std::string type);

  backend::Documents* db_;
  UserModel* userModel_;
  AppModel* appModel_;
  std::string endpoint_;
  std::shared_ptr<packages::os::HttpClient> http_;
};

}  // namespace app
