#pragma once

// The screen a signed-in user lives on: a bottom bar of five tabs (discover, friends,
// notifications with its unread counter, chats with its unread counter, profile) over the body
// of the selected tab. Only the selected tab is alive: leaving a tab discards its state. While
// the screen is open it keeps UserModel's user in step with the user's own document.

#include <memory>
#include <optional>

#include "api/conversations_api.h"
#include "api/notifications_api.h"
#include "backend/documents.h"
#include "toolkit/async/stream.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class HomeScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit HomeScreen(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class HomeScreenState final : public toolkit::State<HomeScreen> {
 public:
  static constexpr int kTabCount = 5;

  void initState() override;
  void dispose() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  int selectedIndex() const { return selectedIndex_; }
  // Unread items the counters show; nothing before the first snapshot and after a failure.
  std::optional<int> unreadNotifications() const { return unreadNotifications_; }
  std::optional<int> unreadConversations() const { return unreadConversations_; }

  // Selects tab `index` (0 to 4) and rebuilds.
  void _onTappedNavBar(int index);

  // The documents of `snapshot` whose `field` is the boolean false (a missing field or any
  // other value does not count).
  static int countUnread(const backend::QuerySnapshot& snapshot, const char* field);

 private:
  toolkit::WidgetPtr _showCurrentNavBar();
  toolkit::WidgetPtr _getNotificationCounter(toolkit::BuildContext& context, bool selected);
  toolkit::WidgetPtr _getConversationCounter(toolkit::BuildContext& context, bool selected);
  void _getCurrentUserUpdates();
  void listenToCounters();

  int selectedIndex_ = 0;
  std::optional<ConversationsApi> conversationsApi_;
  std::optional<NotificationsApi> notificationsApi_;
  toolkit::StreamSubscription userUpdates_;
  // The counters' live queries, opened once for the life of the screen.
  toolkit::StreamSubscription notificationsQuery_;
  toolkit::StreamSubscription conversationsQuery_;
  std::optional<int> unreadNotifications_;
  std::optional<int> unreadConversations_;
};

}  // namespace app
