#pragma once

// The conversation of the signed-in user with one other user: the live list of the own copy of
// the chat (newest at the bottom), a composer for texts and images, and a title menu to delete
// the chat, remove the friend, report and block or unblock.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "api/blocked_users_api.h"
#include "api/likes_api.h"
#include "api/matches_api.h"
#include "api/messages_api.h"
#include "api/notifications_api.h"
#include "backend/documents.h"
#include "localization/app_localizations.h"
#include "models/user.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class ChatScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    User user{};  // the other user, as the opener holds the record
  };
  explicit ChatScreen(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;

  // The screen as a page route, for openers that push it.
  static toolkit::RoutePtr route(User user);
};

// What the chat's flows need once they have started: they go on when the screen closes (a
// message being sent still reaches the other user), and reach the screen only while it lives.
struct ChatSession {
  User other;
  MessagesApi messages;
  MatchesApi matches;
  LikesApi likes;
  NotificationsApi notifications;
  BlockedUsersApi blocked;
  AppLocalizations i18n;
  // The chat screen's own route, which the flows close (never whatever is on top).
  toolkit::RouteHandle screenRoute;
  // Hand the block answers to the screen; they do nothing once it is gone.
  std::function<void(bool)> onBlockedByMe;
  std::function<void(bool)> onBlockedMe;
};

// Needs UserModel to hold the signed-in user and be bound to the backend, and the app's
// navigator and messenger keys mounted. Main thread only.
class ChatScreenState final : public toolkit::State<ChatScreen> {
 public:
  void initState() override;
  void didChangeDependencies() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
  void dispose() override;

  // The composer row, or nothing while the signed-in user blocks the other user.
  toolkit::WidgetPtr _textComposer(toolkit::BuildContext& context);
  // The live list, newest message at the bottom.
  toolkit::WidgetPtr _showMessages(toolkit::BuildContext& context);
  // Widens the live window to older messages when the list has come near its oldest shown
  // message and more may exist.
  void _onScrollNearTop();
  // Runs the list to its newest message.
  toolkit::Future<void> _scrollMessageList();
  // Sends a text (`text`) or an image (`imgFile`) as `messageType` "text" or "image". The send
  // goes on when the screen closes meanwhile. Fails only when the block or existence check or
  // the image upload fails; a failed write is reported and shown instead.
  toolkit::Future<void> _sendMessage(std::string messageType, std::string text = {},
                                     std::optional<std::filesystem::path> imgFile = {});
  // Asks both block directions, stores the answers while the screen is shown and gives whether
  // the other user blocks the signed-in user.
  toolkit::Future<bool> _checkBlockedUser();
  void _remoteUserBlockedStatus(bool blockedByMe);
  // The image source sheet; completes when the sheet has closed.
  toolkit::Future<void> _getImage();
  void _blockProfile();
  void _unblockProfile();
  void _reportProfile();
  // Closes this chat screen (its own route, whatever lies over it).
  void _close();
  // One entry of the title menu ("delete_chat", "delete_match", "report" or "block").
  void _onMenuSelected(const std::string& value);

  // For the title menu and tests: unknown until the first check answers.
  std::optional<bool> blockedByMe() const { return blockedByMe_; }
  bool blockedMe() const { return blockedMe_; }
  bool sendEnabled() const { return sendEnabled_; }
  // How many of the newest messages the live query asks for, and how many the list shows.
  int window() const { return window_; }
  std::size_t shownMessages() const { return messages_ ? messages_->size() : 0; }

  // The live query starts with the newest kFirstWindow messages and doubles its window each
  // time the list comes within kLoadOlderDistance of its oldest shown message: a long chat
  // opens as fast as a short one, and every message stays live (a deleted one goes).
  static constexpr int kFirstWindow = 50;
  static constexpr double kLoadOlderDistance = 1500;

 private:
  toolkit::WidgetPtr buildTitle(toolkit::BuildContext& context);
  toolkit::WidgetPtr buildMenu(toolkit::BuildContext& context);
  void openMessages();
  void sendText();
  void deleteChat();
  void deleteMatch();

  std::shared_ptr<toolkit::TextEditingController> textController_ =
      std::make_shared<toolkit::TextEditingController>();
  std::shared_ptr<toolkit::ScrollController> scrollController_ =
      std::make_shared<toolkit::ScrollController>();
  std::shared_ptr<ChatSession> session_;
  toolkit::StreamSubscription subscription_;
  // The latest snapshot of the newest messages, newest first, shared with the list built from
  // it; nothing yet.
  std::shared_ptr<const backend::QuerySnapshot> messages_;
  int window_ = kFirstWindow;
  int shownWindow_ = 0;  // the window messages_ was read with
  int scrollListener_ = 0;
  bool messagesFailed_ = false;
  bool sendEnabled_ = false;
  std::optional<bool> blockedByMe_;
  bool blockedMe_ = false;
};

}  // namespace app
