#include "screens/social_seams.h"

// Every piece below is built elsewhere; wire each in here as it lands (include its header and
// return its widget or route).

namespace app::seams {

toolkit::RoutePtr chatScreenRoute(const User&) {
  return nullptr;
}

toolkit::WidgetPtr countryChatTile(const std::string&, const std::string&, std::function<void()>) {
  return nullptr;
}

toolkit::RoutePtr countryChatScreenRoute(const std::string&, const std::string&,
                                         const std::string&) {
  return nullptr;
}

toolkit::WidgetPtr matchesTab() {
  return nullptr;
}
toolkit::WidgetPtr notificationsScreen() {
  return nullptr;
}
toolkit::WidgetPtr conversationsTab() {
  return nullptr;
}

toolkit::WidgetPtr profileBasicInfoCard() {
  return nullptr;
}
toolkit::WidgetPtr profileStatisticsCard() {
  return nullptr;
}
toolkit::WidgetPtr appSectionCard() {
  return nullptr;
}
toolkit::WidgetPtr signOutButtonCard() {
  return nullptr;
}

}  // namespace app::seams
