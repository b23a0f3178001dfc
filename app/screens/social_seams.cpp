#include "screens/social_seams.h"

#include "screens/chat_screen.h"
#include "screens/country_chat_screen.h"
#include "tabs/conversations_tab.h"
#include "tabs/matches_tab.h"
#include "toolkit/widgets/framework/widget.h"
#include "widgets/country_chat_tile.h"

// Every piece below is built elsewhere; wire each in here as it lands (include its header and
// return its widget or route).

namespace app::seams {

toolkit::RoutePtr chatScreenRoute(const User& otherUser) {
  return ChatScreen::route(otherUser);
}

toolkit::WidgetPtr countryChatTile(const std::string& code, const std::string& title,
                                   std::function<void()> onTap) {
  return toolkit::make<CountryChatTile>(
      {.countryCode = code, .title = title, .onTap = std::move(onTap)});
}

toolkit::RoutePtr countryChatScreenRoute(const std::string& roomId, const std::string& roomName,
                                         const std::string& countryCode) {
  return CountryChatScreen::route(roomId, roomName, countryCode);
}

toolkit::WidgetPtr matchesTab() {
  return toolkit::make<MatchesTab>({});
}
toolkit::WidgetPtr notificationsScreen() {
  return nullptr;
}
toolkit::WidgetPtr conversationsTab() {
  return toolkit::make<ConversationsTab>({});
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
