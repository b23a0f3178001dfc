/*
 * Stores in-app notifications, sends push messages over HTTP, and lists or bulk-deletes the
 * signed-in user's notifications. saveNotification builds the record from the held user and adds
 * it without waiting. sendPushNotification reads the server key from the app model, builds a JSON
 * body and posts it through postPush, which logs the outcome instead of failing. The HTTP client
 * is passed to postPush as a shared_ptr, so a post in flight keeps its own handle to it.
 */
#include "api/notifications_api.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <utility>

#include "api/api_support.h"
#include "constants/collections.h"
#include "constants/fields.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/foundation/debug_log.h"

namespace app {

namespace {

using api_support::logError;
using api_support::ownId;

// The request's outcome is only logged: a push is a courtesy, and a failed one must not stop
// the like, visit or message that caused it. The key travels in a header and is never logged.
toolkit::Future<void> postPush(std::shared_ptr<packages::os::HttpClient> http, std::string endpoint,
                               std::string serverKey, std::string body) {
  // The log runs after the handler so that the co_return on success skips it. Only thrown errors
  // are logged as failures; a response other than 200 ends with no log at all.
  std::exception_ptr failure;
  try {
    packages::os::HttpHeaders headers{{"Content-Type", "application/json; charset=utf-8"},
                                      {"Authorization", "key=" + serverKey}};
    const packages::os::HttpResponse response =
        co_await http->post(std::move(endpoint), std::move(headers), std::move(body));
    if (response.statusCode == 200) toolkit::debugLog("sendPushNotification() -> success");
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  logError("sendPushNotification() -> error: ", failure);
}

}  // namespace

// A set, non-empty environment variable is used as the endpoint; an unset or empty one falls back
// to the built-in endpoint.
std::string defaultPushEndpoint() {
  const char* configured = std::getenv("ORVELLA_PUSH_ENDPOINT");
  return configured && *configured ? configured : "https://fcm.googleapis.com/fcm/send";
}

// A supplied HTTP client is used as given; otherwise a new one is created for this object.
NotificationsApi::NotificationsApi(backend::Documents& db, UserModel& userModel, AppModel& appModel,
                                   PushOptions push)
    : db_(&db),
      userModel_(&userModel),
      appModel_(&appModel),
      endpoint_(std::move(push.endpoint)),
      http_(push.http ? std::move(push.http) : std::make_shared<packages::os::HttpClient>()) {}

void NotificationsApi::saveNotification(std::string text, std::string receiverId,
                                        std::string type) {
  // Without a held user there is no sender: like a failed add, that reaches the uncaught
  // handler through a failed future nobody waits for, rather than throwing at the caller.
  (void)api_support::startedFuture([&] {
    add(std::move(text), std::move(receiverId), std::move(type));
    return toolkit::Future<void>::value();
  });
}

void NotificationsApi::add(std::string text, std::string receiverId, std::string type) {
  // The held user is read while the map is built, before any write, so a throw from these reads
  // stops the add before anything is sent.
  backend::Map notification{
      {fields::kNSenderId, ownId(*userModel_)},
      {fields::kNSenderFullname, api_support::ownFullname(*userModel_)},
      {fields::kNSenderPhotoLink, api_support::ownPhotoLink(*userModel_)},
      {fields::kNReceiverId, std::move(receiverId)},
      {fields::kNType, std::move(type)},
      {fields::kNMessage, std::move(text)},
      {fields::kNRead, false},
      {fields::kTimestamp, backend::FieldValue::serverTimestamp()},
  };
  // Nobody waits for this add; the derived future carries a failure to the uncaught handler.
  db_->collection(collections::kNotifications)
      .add(std::move(notification))
      .then([](const backend::DocumentReference&) {
        toolkit::debugLog("saveNotification() -> success");
      });
}

toolkit::Future<void> NotificationsApi::sendPushNotification(std::string body, std::string senderId,
                                                             std::string type,
                                                             std::string deviceToken) {
  std::string key;
  try {
    // Without a server key nothing is posted: the failure is logged and a completed future is
    // returned, so callers awaiting the push carry on.
    key = api_support::pushServerKey(*appModel_);
  } catch (...) {
    logError("sendPushNotification() -> error: ", std::current_exception());
    return toolkit::Future<void>::value();
  }
  return postPush(http_, endpoint_, std::move(key), pushBody(body, senderId, type, deviceToken));
}

std::string NotificationsApi::pushBody(const std::string& body, const std::string& senderId,
                                       const std::string& type, const std::string& deviceToken) {
  // ordered_json keeps keys in insertion order, so the body lists notification, priority, data and
  // to in that order.
  nlohmann::ordered_json json;
  json["notification"] = {
      {"title", "Orvella Chat"}, {"body", body}, {"color", "#987dfa"}, {"sound", "default"}};
  json["priority"] = "high";
  json["data"] = {{"click_action", kPushClickAction},
                  {"n_type", type},
                  {"n_sender_id", senderId},
                  {"call_info", nullptr},
                  {"status", "done"}};
  // The device token is the single recipient; the sender id and type travel in the data part for
  // the receiving app.
  json["to"] = deviceToken;
  // Texts come from users: invalid UTF-8 is replaced rather than aborting the send.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

toolkit::Stream<backend::QuerySnapshot> NotificationsApi::getNotifications() {
  // The receiver filter and the newest-first order give the signed-in user's inbox, updated live.
  return api_support::startedStream([this] {
    return db_->collection(collections::kNotifications)
        .where(fields::kNReceiverId, ownId(*userModel_))
        .orderBy(fields::kTimestamp, /*descending=*/true)
        .snapshots();
  });
}

toolkit::Future<void> NotificationsApi::deleteUserNotifications() {
  return api_support::startedFuture([this] {
    return api_support::deleteAll(db_->collection(collections::kNotifications)
                                      .where(fields::kNReceiverId, ownId(*userModel_)),
                                  "deleteUserNotifications() -> deleted");
  });
}

// Keyed on the sender field, so it removes what the signed-in user sent, not what they received.
toolkit::Future<void> NotificationsApi::deleteUserSentNotifications() {
  return api_support::startedFuture([this] {
    return api_support::deleteAll(
        db_->collection(collections::kNotifications).where(fields::kNSenderId, ownId(*userModel_)),
        "deleteUserSentNotifications() -> deleted");
  });
}

}  // namespace app
