#pragma once

// The places where the home screen, the discover tab and the profile screen meet screens that
// other parts of the app build (the chats, the country rooms, the notification list and the
// account cards). Each function is defined once, in social_seams.cpp, where the real screen
// is wired in. A piece that is not wired in gives null: its caller leaves the slot empty (no
// tab body, no card, no cell content) and a tap that would open it does nothing. Main thread
// only.

#include <functional>
#include <string>

#include "models/user.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/widgets/framework/element.h"

namespace app::seams {

// The one-to-one chat with `otherUser`, as a page route to push.
toolkit::RoutePtr chatScreenRoute(const User& otherUser);

// The country-room tile that stands in the first discover cell; a tap on it runs `onTap`.
toolkit::WidgetPtr countryChatTile(const std::string& code, const std::string& title,
                                   std::function<void()> onTap);
// The country room, as a page route to push.
toolkit::RoutePtr countryChatScreenRoute(const std::string& roomId, const std::string& roomName,
                                         const std::string& countryCode);

// The bodies of home tabs 1 to 3.
toolkit::WidgetPtr matchesTab();
toolkit::WidgetPtr notificationsScreen();
toolkit::WidgetPtr conversationsTab();

// The cards of the profile tab, top to bottom.
toolkit::WidgetPtr profileBasicInfoCard();
toolkit::WidgetPtr profileStatisticsCard();
toolkit::WidgetPtr appSectionCard();
toolkit::WidgetPtr signOutButtonCard();

}  // namespace app::seams
