/*
 * Each seam is defined here by handing back the real screen's widget or page route, so
 * social_seams.h itself includes none of the screens' headers. Every call builds a new widget or
 * route, and nothing is kept between calls.
 */
#include "screens/social_seams.h"

#include "models/user_model.h"
#include "screens/app_section_card.h"
#include "screens/chat_screen.h"
#include "screens/country_chat_screen.h"
#include "screens/notifications_screen.h"
#include "screens/profile_basic_info_card.h"
#include "screens/sign_out_button_card.h"
#include "tabs/conversations_tab.h"
#include "tabs/matches_tab.h"
#include "toolkit/widgets/framework/widget.h"
#include "widgets/country_chat_tile.h"
#include "widgets/profile_statistics_card.h"

// Every piece below is built elsewhere; wire each in here as it lands (include its header and
// return its widget or route).

namespace app::seams {

toolkit::RoutePtr chatScreenRoute(const User& otherUser) {
  // The route is only built here; pushing it is left to the caller.
  return ChatScreen::route(otherUser);
}

toolkit::WidgetPtr countryChatTile(const std::string& code, const std::string& title,
                                   std::function<void()> onTap) {
  // The callback is moved into the tile's props, so each tile holds the tap action it was given.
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
  return toolkit::make<NotificationsScreen>({});
}
toolkit::WidgetPtr conversationsTab() {
  return toolkit::make<ConversationsTab>({});
}

toolkit::WidgetPtr profileBasicInfoCard() {
  return toolkit::make<ProfileBasicInfoCard>();
}
toolkit::WidgetPtr profileStatisticsCard() {
  return toolkit::make<ProfileStatisticsCard>({});
}
toolkit::WidgetPtr appSectionCard() {
  // The helper is made from the user model's documents at the moment of the call, so the card gets
  // whatever the singleton holds when the profile tab builds it.
  return toolkit::make<AppSectionCard>({.appHelper = AppHelper(UserModel::instance().documents())});
}
toolkit::WidgetPtr signOutButtonCard() {
  return toolkit::make<SignOutButtonCard>();
}

}  // namespace app::seams
