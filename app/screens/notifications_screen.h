#pragma once

// Home tab 2: the signed-in user's in-app notifications, live and newest first. A row shows
// the sender's photo, the text and how long ago it came; unread rows are tinted and carry a
// "new" badge. A tap marks the row read and, once that is stored, acts by the row's type. The
// app bar's trash action deletes every notification the user received, after a confirmation.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "api/notifications_api.h"
#include "api/users_api.h"
#include "backend/documents.h"
#include "toolkit/async/coroutine.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

// What a tapped notification does, by its type. Holds nothing. Main thread only; needs the
// app's navigator mounted and UserModel bound to the backend.
class AppNotifications {
 public:
  // "like" and "visit" open the sender's profile (not awaited); "alert" shows `message` in the
  // information dialog on the next turn of the loop; any other type does nothing. Returns once
  // the action has been started.
  void onNotificationClick(toolkit::BuildContext& context, const std::string& message,
                           const std::string& senderId, const std::string& type);

  // Reads the user `userId` and pushes that user's profile screen. Fails (and opens nothing)
  // when the user document is missing or empty.
  toolkit::Future<void> _goToProfileScreen(std::string userId);
};

class NotificationsScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit NotificationsScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class NotificationsState final : public toolkit::State<NotificationsScreen> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  // A row's title: the whole sender name for an alert, else the name up to its first space.
  static std::string titleOf(const std::string& type, const std::string& senderFullname);

  // The tap on the row of `notification`: stores it as read, then hands it to
  // AppNotifications. A failed write stops here and the future fails with it.
  toolkit::Future<void> onRowTap(backend::DocumentSnapshot notification);

  // The trash action: asks, then deletes every received notification behind a progress dialog.
  void deleteAll();

 private:
  toolkit::WidgetPtr buildRow(toolkit::BuildContext& context,
                              const backend::DocumentSnapshot& notification);
  toolkit::WidgetPtr buildAvatar(const std::string& senderId, bool alert);
  toolkit::Future<std::string> photoLinkOf(const std::string& senderId);
  toolkit::Task runDeleteAll(toolkit::RouteHandle confirmation);

  std::optional<NotificationsApi> notificationsApi_;
  std::optional<UsersApi> usersApi_;
  AppNotifications appNotifications_;
  // The live query, opened once for the life of the state.
  toolkit::Stream<backend::QuerySnapshot> notifications_;
  // One photo-link lookup per sender for the life of the state, so a rebuild reads nothing.
  std::map<std::string, toolkit::Future<std::string>> photoLinks_;
};

}  // namespace app
