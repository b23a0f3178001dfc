#include "screens/home_screen.h"

#include <exception>
#include <string>

#include "constants/fields.h"
#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "screens/social_seams.h"
#include "tabs/discover_tab.h"
#include "tabs/profile_tab.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/notification_counter.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;

namespace {

// Hands an error nobody here handles to the loop's uncaught-error handler.
void reportUncaught(std::exception_ptr error) {
  if (EventLoop* loop = EventLoop::current()) loop->reportUncaughtError(std::move(error));
}

WidgetPtr barIcon(BuildContext& context, const char* name, bool selected, double size = 23) {
  return make<SvgIcon>({
      .assetPath = SvgIcon::pathOf(name),
      .width = size,
      .height = size,
      .color =
          selected ? std::optional<Color>(Theme::of(context).colorScheme.primary) : std::nullopt,
  });
}

WidgetPtr withCounter(WidgetPtr icon, const std::optional<int>& unread) {
  if (!unread || *unread == 0) return icon;
  return make<NotificationCounter>({.icon = std::move(icon), .count = *unread});
}

WidgetPtr orEmpty(WidgetPtr body) {
  return body ? body : make<SizedBox>({});
}

}  // namespace

std::unique_ptr<StateBase> HomeScreen::createState() const {
  return std::make_unique<HomeScreenState>();
}

int HomeScreenState::countUnread(const backend::QuerySnapshot& snapshot, const char* field) {
  int count = 0;
  for (const backend::DocumentSnapshot& doc : snapshot.docs()) {
    const backend::Value* value = doc.get(field);
    if (value != nullptr && value->is<bool>() && !value->asBool()) ++count;
  }
  return count;
}

void HomeScreenState::initState() {
  UserModel& model = UserModel::instance();
  conversationsApi_.emplace(model.documents(), model);
  notificationsApi_.emplace(model.documents(), model, AppModel::instance());
  _getCurrentUserUpdates();
  listenToCounters();
}

void HomeScreenState::dispose() {
  userUpdates_.cancel();
  notificationsQuery_.cancel();
  conversationsQuery_.cancel();
  UserModel::instance().disposeUserStream();
}

void HomeScreenState::_getCurrentUserUpdates() {
  userUpdates_ = UserModel::instance().getUserStream().listen({
      .onData =
          [](const backend::DocumentSnapshot& snapshot) {
            UserModel::instance().applyUserSnapshot(snapshot);
          },
      .onError = reportUncaught,
  });
}

void HomeScreenState::listenToCounters() {
  // A failed query shows the bare icon until it delivers again; the failure itself is not
  // this screen's to handle.
  notificationsQuery_ = notificationsApi_->getNotifications().listen({
      .onData = whenMounted([this](const backend::QuerySnapshot& snapshot) {
        setState([&] { unreadNotifications_ = countUnread(snapshot, fields::kNRead); });
      }),
      .onError = whenMounted([this](std::exception_ptr error) {
        setState([&] { unreadNotifications_.reset(); });
        reportUncaught(error);
      }),
  });
  conversationsQuery_ = conversationsApi_->getConversations().listen({
      .onData = whenMounted([this](const backend::QuerySnapshot& snapshot) {
        setState([&] { unreadConversations_ = countUnread(snapshot, fields::kMessageRead); });
      }),
      .onError = whenMounted([this](std::exception_ptr error) {
        setState([&] { unreadConversations_.reset(); });
        reportUncaught(error);
      }),
  });
}

void HomeScreenState::_onTappedNavBar(int index) {
  if (index < 0 || index >= kTabCount) return;
  setState([&] { selectedIndex_ = index; });
}

WidgetPtr HomeScreenState::_showCurrentNavBar() {
  // Each tab is a widget of its own key, so that a tab selected again starts afresh.
  switch (selectedIndex_) {
    case 0:
      return make<DiscoverTab>({.key = valueKey("tab_discover")});
    case 1:
      return make<KeyedSubtree>(
          {.key = valueKey("tab_friends"), .child = orEmpty(seams::matchesTab())});
    case 2:
      return make<KeyedSubtree>(
          {.key = valueKey("tab_notifications"), .child = orEmpty(seams::notificationsScreen())});
    case 3:
      return make<KeyedSubtree>(
          {.key = valueKey("tab_chats"), .child = orEmpty(seams::conversationsTab())});
    default:
      return make<ProfileTab>({.key = valueKey("tab_profile")});
  }
}

WidgetPtr HomeScreenState::_getNotificationCounter(BuildContext& context, bool selected) {
  return withCounter(barIcon(context, "bell_icon", selected, 27), unreadNotifications_);
}

WidgetPtr HomeScreenState::_getConversationCounter(BuildContext& context, bool selected) {
  return withCounter(barIcon(context, selected ? "message_2_icon" : "message_icon", selected, 30),
                     unreadConversations_);
}

WidgetPtr HomeScreenState::build(BuildContext& context) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& strings = AppLocalizations::of(context);
  const auto selected = [this](int index) { return selectedIndex_ == index; };
  const auto item = [](WidgetPtr icon, std::string label) {
    return BottomNavigationBarItem{.icon = icon, .activeIcon = icon, .label = std::move(label)};
  };
  return make<Scaffold>({
      .body = _showCurrentNavBar(),
      .bottomNavigationBar = make<BottomNavigationBar>({
          .items =
              {
                  item(barIcon(context, "search_icon", selected(0), 27),
                       strings.translate("discover")),
                  item(barIcon(context, selected(1) ? "people_2_icon" : "people_icon", selected(1)),
                       strings.translate("friends")),
                  item(_getNotificationCounter(context, selected(2)),
                       strings.translate("notifications")),
                  item(_getConversationCounter(context, selected(3)), strings.translate("chats")),
                  item(barIcon(context, selected(4) ? "user_2_icon" : "user_icon", selected(4)),
                       strings.translate("profile")),
              },
          .currentIndex = selectedIndex_,
          .onTap = [this](int index) { _onTappedNavBar(index); },
          .backgroundColor = theme.scaffoldBackgroundColor,
      }),
      .backgroundColor = theme.scaffoldBackgroundColor,
  });
}

}  // namespace app
