/*
 * Lists the profiles the signed-in user blocked, reusing PeopleListState with one section and
 * supplying its pages from the blocked users API.
 */
#include "screens/blocked_profiles_screen.h"

#include "constants/fields.h"
#include "models/user_model.h"

namespace app {

using namespace toolkit;

std::unique_ptr<StateBase> BlockedProfilesScreen::createState() const {
  return std::make_unique<BlockedProfilesScreenState>();
}

BlockedProfilesScreenState::BlockedProfilesScreenState()
    : PeopleListState({
          .titleKey = "blocked_profiles",
          .iconName = "close_icon",
          .emptyKey = "no_block",
          .pageTag = "require_vip",
          .reloadAfterDialog = true,
          .lists = {{.sectionKey = "profiles_you_blocked", .userField = fields::kBlockedUserId}},
      }) {
  // The API is built here, after the base is configured, from the shared model's documents and the
  // model itself.
  UserModel& model = UserModel::instance();
  blockedUsersApi_.emplace(model.documents(), model);
}

// The list index is ignored because one list is configured; every read is limited to the requested
// page.
Future<backend::QuerySnapshot> BlockedProfilesScreenState::readPage(int, PageRequest page) {
  return blockedUsersApi_->getblockedUsers(/*limitToPage=*/true, std::move(page));
}

}  // namespace app
