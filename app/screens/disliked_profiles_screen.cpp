/*
 * Lists the users the signed-in user disliked by giving the shared PeopleListState one section and
 * supplying its page reads from DislikesApi.
 */
#include "screens/disliked_profiles_screen.h"

#include "constants/fields.h"
#include "models/user_model.h"

namespace app {

using namespace toolkit;

std::unique_ptr<StateBase> DislikedProfilesScreen::createState() const {
  return std::make_unique<DislikedProfilesScreenState>();
}

DislikedProfilesScreenState::DislikedProfilesScreenState()
    : PeopleListState({
          .titleKey = "disliked_profiles",
          .iconName = "close_icon",
          .emptyKey = "no_dislike",
          .pageTag = "require_vip",
          .reloadAfterDialog = true,
          .lists = {{.sectionKey = "profiles_you_rejected", .userField = fields::kDislikedUserId}},
      }) {
  // dislikesApi_ is an optional so it can be built here, after the base is set up, from the
  // UserModel singleton's documents and model.
  UserModel& model = UserModel::instance();
  dislikesApi_.emplace(model.documents(), model);
}

Future<backend::QuerySnapshot> DislikedProfilesScreenState::readPage(int, PageRequest page) {
  // The list index is ignored because only one list is configured. Each read is limited to the
  // requested page.
  return dislikesApi_->getDislikedUsers(/*limitToPage=*/true, std::move(page));
}

}  // namespace app
