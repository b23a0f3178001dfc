/*
 * Supplies the likes screen's two lists to the shared people-list state. The config gives the
 * title, icon, empty text and page tag, and one section per direction with its user field. List 0
 * reads who liked the signed-in user and list 1 reads whom they liked, both through one LikesApi
 * built at construction.
 */
#include "screens/profile_likes_screen.h"

#include "constants/fields.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/icons.h"

namespace app {

using namespace toolkit;

namespace {

constexpr Color kSwitchBlue{0xFF2884DF};

PeopleListConfig likesConfig() {
  return {
      .titleKey = "likes",
      .iconName = "heart_icon",
      .emptyKey = "no_like",
      .pageTag = "matches",
      .reloadAfterDialog = true,
      .lists = {{.sectionKey = "users_who_liked_you", .userField = fields::kLikedByUserId},
                {.sectionKey = "users_you_liked", .userField = fields::kLikedUserId}},
  };
}

}  // namespace

std::unique_ptr<StateBase> ProfileLikesScreen::createState() const {
  return std::make_unique<ProfileLikesScreenState>();
}

// The LikesApi is emplaced in the constructor body after the base is built from likesConfig.
// readPage dereferences it, so it relies on construction having finished.
ProfileLikesScreenState::ProfileLikesScreenState() : PeopleListState(likesConfig()) {
  UserModel& model = UserModel::instance();
  likesApi_.emplace(model.documents(), model, AppModel::instance());
}

// Any list other than kLikedMe reads the users the signed-in user liked.
Future<backend::QuerySnapshot> ProfileLikesScreenState::readPage(int list, PageRequest page) {
  return list == kLikedMe ? likesApi_->getLikedMeUsers(std::move(page))
                          : likesApi_->getLikedUsers(std::move(page));
}

void ProfileLikesScreenState::handleClick() {
  // Toggles between the two: from kLikedMe it shows kLiked, otherwise kLikedMe.
  showList(likedState() ? kLiked : kLikedMe);
}

WidgetPtr ProfileLikesScreenState::headerAction(BuildContext&) {
  return make<IconButton>({
      .icon = make<Icon>({.icon = Icons::swapHoriz}),
      .onPressed = [this] { handleClick(); },
      .iconSize = 40,
      .color = kSwitchBlue,
  });
}

}  // namespace app
