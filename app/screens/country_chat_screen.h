#pragma once

// A public room: the newest messages live, older ones loaded in pages as the user scrolls up,
// a composer, messages of blocked users hidden, and report and copy actions per message.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/blocked_users_api.h"
#include "api/country_chat_api.h"
#include "backend/documents.h"
#include "toolkit/async/future.h"
#include "toolkit/async/stream.h"
#include "toolkit/input/focus.h"
#include "toolkit/input/text_editing.h"
#include "toolkit/painting/color.h"
#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class CountryChatScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string roomId{};       // the room document and its message collection
    std::string roomName{};     // the title and the empty room's greeting
    std::string countryCode{};  // for crash reports
  };
  explicit CountryChatScreen(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;

  static toolkit::RoutePtr route(std::string roomId, std::string roomName, std::string countryCode);
};

// What the user is told when a send is refused or fails: the text and its colour.
struct RoomSendNotice {
  std::string text;
  toolkit::Color color;
  bool operator==(const RoomSendNotice&) const = default;
};
// The notice for a failed send, chosen by the failure's text.
RoomSendNotice roomSendNotice(const std::string& failureText);

// The messages the room shows, newest first: the live page, then the messages that newer ones
// pushed out of it, then the older pages, each message once.
std::vector<backend::DocumentSnapshot> mergeRoomMessages(
    const std::vector<backend::DocumentSnapshot>& livePage,
    const std::vector<backend::DocumentSnapshot>& displaced,
    const std::vector<backend::DocumentSnapshot>& olderPages);

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class CountryChatScreenState final : public toolkit::State<CountryChatScreen> {
 public:
  static constexpr std::int64_t kLivePageSize = 50;
  static constexpr std::size_t kOlderPageSize = 30;
  // How close to the top (logical pixels) the list must come to load an older page.
  static constexpr double kLoadOlderDistance = 200;

  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;
  void dispose() override;

  toolkit::WidgetPtr _textComposer(toolkit::BuildContext& context);
  // Sends the composer's text; refusals and failures are reported and shown.
  toolkit::Future<void> _sendMessage();
  toolkit::WidgetPtr _showMessages(toolkit::BuildContext& context);
  toolkit::WidgetPtr _buildMessageItem(toolkit::BuildContext& context, bool mine,
                                       const std::string& messageId, const std::string& text,
                                       const std::string& senderId, const std::string& senderName,
                                       const std::string& senderPhoto, const std::string& timeText);
  // Files a report of the message and says so once it is stored (or that it failed).
  void _reportMessage(const std::string& messageId, const std::string& senderId);
  void _onAvatarTap(const std::string& senderId);
  // Whether either user blocks the other; a block by the sender hides the sender from now on.
  toolkit::Future<bool> _isBlockRelationship(const std::string& senderId);
  void _retrySubscribe();
  void _loadBlockedUsers();
  void _onScrollNearTop();
  void _loadOlderMessages();

  // For tests.
  const std::vector<backend::DocumentSnapshot>& shownMessages() const { return shown_; }
  bool loadingOlder() const { return loadingOlder_; }
  bool moreOlder() const { return moreOlder_; }
  bool sendEnabled() const { return sendEnabled_; }
  const std::set<std::string>& hiddenSenders() const { return hidden_; }

 private:
  void subscribe();
  void onLivePage(const backend::QuerySnapshot& page);
  void remerge();
  std::optional<backend::DocumentSnapshot> cursor() const;
  std::string ownId() const;
  void closeSheet();

  std::shared_ptr<toolkit::TextEditingController> textController_ =
      std::make_shared<toolkit::TextEditingController>();
  toolkit::FocusNodePtr focusNode_ = std::make_shared<toolkit::FocusNode>();
  std::shared_ptr<toolkit::ScrollController> scrollController_ =
      std::make_shared<toolkit::ScrollController>();
  int scrollListener_ = 0;
  std::shared_ptr<CountryChatApi> api_;
  std::shared_ptr<BlockedUsersApi> blocked_;
  toolkit::StreamSubscription live_;
  // The live page's state: nothing yet, an error, or the newest messages.
  bool liveFailed_ = false;
  std::optional<std::vector<backend::DocumentSnapshot>> livePage_;
  std::vector<backend::DocumentSnapshot> displaced_;
  std::vector<backend::DocumentSnapshot> olderPages_;
  std::vector<backend::DocumentSnapshot> shown_;
  bool sendEnabled_ = false;
  std::set<std::string> ownBlocks_;
  std::set<std::string> blockedMe_;
  std::set<std::string> hidden_;  // both lists together
  bool moreOlder_ = true;
  bool loadingOlder_ = false;
  int pagingGeneration_ = 0;  // raised by a retry
  toolkit::RouteHandle sheet_;
};

}  // namespace app
