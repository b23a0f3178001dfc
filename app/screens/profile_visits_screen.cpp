/*
 * Connects the visits page to the shared people list. The constructor sets up one section keyed by
 * the visitor's id field, and readPage fetches each page of that section from the visits API.
 */
#include "screens/profile_visits_screen.h"

#include "constants/fields.h"

namespace app {

using namespace toolkit;

std::unique_ptr<StateBase> ProfileVisitsScreen::createState() const {
  return std::make_unique<ProfileVisitsScreenState>();
}

ProfileVisitsScreenState::ProfileVisitsScreenState()
    : PeopleListState({
          .titleKey = "visits",
          .iconName = "eye_icon",
          .emptyKey = "no_visit",
          .pageTag = "require_vip",
          .reloadAfterDialog = false,
          .lists = {{.sectionKey = "users_who_visited_you", .userField = fields::kVisitedByUserId}},
      }) {}

// The list index is ignored because the constructor sets up only one section.
Future<backend::QuerySnapshot> ProfileVisitsScreenState::readPage(int, PageRequest page) {
  return visitsApi().getUserVisits(std::move(page));
}

}  // namespace app
