#pragma once

// One user's profile: the photo pager, the facts, the bio and what the signed-in user can do
// about that user (like, dislike, chat, report, block), with the administrator's menu for
// administrators. The shown record is the opener's copy and is never read again.

#include <memory>
#include <optional>
#include <string>

#include "api/dislikes_api.h"
#include "api/likes_api.h"
#include "api/matches_api.h"
#include "helpers/app_helper.h"
#include "models/user.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class ProfileScreen final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    User user{};                   // the user shown, as the opener holds it
    bool showLikeButtons = false;  // the like and dislike bar at the bottom
    bool hideChatButton = false;   // leaves the Chat button out
  };
  explicit ProfileScreen(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;

  // The screen as a page route, for openers that push it.
  static toolkit::RoutePtr route(User user, bool showLikeButtons, bool hideChatButton);
};

// Needs UserModel to hold the signed-in user and be bound to the backend. Main thread only.
class ProfileScreenState final : public toolkit::State<ProfileScreen> {
 public:
  void initState() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

  bool isAlreadyLiked() const { return isAlreadyLiked_; }
  bool isAlreadyDisLiked() const { return isAlreadyDisLiked_; }
  int pageIndex() const { return pageIndex_; }

  // The like toggle (the heart on the photo and the bar's like button).
  void _likeUser();
  // The dislike toggle of the bar.
  void _dislikeUser();
  // Asks, then blocks the shown user; a new block closes this screen.
  void _blockUser();
  // Pushes the chat with the shown user.
  void _openConversation();
  // The administrator's menu entry `value` ("block" or "clear_images"; others do nothing).
  void _onAdminActions(const std::string& value);

 private:
  // The like and dislike bar.
  toolkit::WidgetPtr _buildButtons(toolkit::BuildContext& context);
  // One icon-and-text fact row.
  toolkit::WidgetPtr _rowProfileInfo(toolkit::WidgetPtr icon, std::string text);
  toolkit::WidgetPtr buildPhotoArea(toolkit::BuildContext& context, bool ownProfile);
  toolkit::WidgetPtr buildAdminMenu(toolkit::BuildContext& context);
  bool isOwnProfile() const;

  bool isAlreadyLiked_ = false;
  bool isAlreadyDisLiked_ = false;
  int pageIndex_ = 0;
  std::optional<LikesApi> likesApi_;
  std::optional<DislikesApi> dislikesApi_;
  std::optional<MatchesApi> matchesApi_;
  std::optional<AppHelper> appHelper_;
};

}  // namespace app
