#include "screens/notifications_screen.h"

#include <chrono>
#include <exception>
#include <utility>

#include "app_root.h"
#include "constants/fields.h"
#include "dialogs/common_dialogs.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "localization/app_localizations.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "packages/os/relative_time.h"
#include "screens/profile_screen.h"
#include "toolkit/async/event_loop.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/images/image_view.h"
#include "toolkit/scrolling/async_builders.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/custom_badge.h"
#include "widgets/no_data.h"
#include "widgets/progress.h"
#include "widgets/svg_icon.h"
#include "widgets/user_texts.h"

namespace app {

using namespace toolkit;

namespace {

constexpr double kAvatarSize = 40;
constexpr char kAlert[] = "alert";

// A text field of a notification; "" when it is absent or not a text.
std::string textOf(const backend::DocumentSnapshot& doc, const char* field) {
  const backend::Value* value = doc.get(field);
  return value != nullptr && value->is<std::string>() ? value->asString() : std::string();
}

backend::Map readMark() {
  return backend::Map{{fields::kNRead, true}};
}

bool isRead(const backend::DocumentSnapshot& doc) {
  const backend::Value* value = doc.get(fields::kNRead);
  return value != nullptr && value->is<bool>() && value->asBool();
}

std::string ageOf(const backend::DocumentSnapshot& doc) {
  const backend::Value* value = doc.get(fields::kTimestamp);
  if (value == nullptr || !value->is<backend::Timestamp>()) return {};
  const std::chrono::system_clock::time_point time{
      std::chrono::milliseconds(value->asTimestamp().toMillis())};
  return packages::os::formatRelativeTime(time);
}

// The round avatar frame: `background` behind the clipped picture.
WidgetPtr avatarCircle(Color background, WidgetPtr picture) {
  return make<Container>({
      .decoration = BoxDecoration{.color = background, .shape = BoxShape::circle},
      .width = kAvatarSize,
      .height = kAvatarSize,
      .child = make<ClipOval>({.child = std::move(picture)}),
  });
}

}  // namespace

void AppNotifications::onNotificationClick(BuildContext&, const std::string& message,
                                           const std::string& senderId, const std::string& type) {
  if (type == "like" || type == "visit") {
    // A failure reaches the loop's uncaught-error handler through the dropped future.
    (void)_goToProfileScreen(senderId);
    return;
  }
  if (type == kAlert) {
    // The dialog opens on the app's navigator: the row that asked may be rebuilt by then.
    EventLoop::current()->post([message] {
      if (BuildContext* navigator = navigatorKey.currentContext()) {
        const AppLocalizations& strings = AppLocalizations::of(*navigator);
        infoDialog(
            *navigator, message,
            {.positiveText = strings.translate("OK"), .title = strings.translate("information")});
      }
    });
  }
}

Future<void> AppNotifications::_goToProfileScreen(std::string userId) {
  const User user = co_await UserModel::instance().getUserObject(std::move(userId));
  if (BuildContext* navigator = navigatorKey.currentContext())
    (void)Navigator::of(*navigator).push(ProfileScreen::route(user, true, false));
}

std::unique_ptr<StateBase> NotificationsScreen::createState() const {
  return std::make_unique<NotificationsState>();
}

void NotificationsState::initState() {
  UserModel& model = UserModel::instance();
  notificationsApi_.emplace(model.documents(), model, AppModel::instance());
  usersApi_.emplace(model.documents(), model);
  notifications_ = notificationsApi_->getNotifications();
}

std::string NotificationsState::titleOf(const std::string& type,
                                        const std::string& senderFullname) {
  if (type == kAlert) return senderFullname;
  return firstName(senderFullname);
}

Future<std::string> NotificationsState::photoLinkOf(const std::string& senderId) {
  auto it = photoLinks_.find(senderId);
  if (it == photoLinks_.end())
    it = photoLinks_.emplace(senderId, usersApi_->getUserProfileImage(senderId)).first;
  return it->second;
}

WidgetPtr NotificationsState::buildAvatar(const std::string& senderId, bool alert) {
  return make<FutureBuilder<std::string>>({
      .key = valueKey("avatar_" + senderId),
      .future = photoLinkOf(senderId),
      .builder =
          [alert](BuildContext& context, const AsyncSnapshot<std::string>& link) {
            // A sender without a photo shows like one whose link has not come yet.
            if (!link.hasData() || link.hasError() || link.requireData().empty()) {
              return avatarCircle(
                  colors::white,
                  make<ImageView>({
                      .source = ImageSource::asset(alert ? "assets/images/app_logo.png"
                                                         : "assets/images/empty.png"),
                      .width = kAvatarSize,
                      .height = kAvatarSize,
                      .fit = BoxFit::cover,
                  }));
            }
            return avatarCircle(
                Theme::of(context).colorScheme.primary,
                make<CachedNetworkImage>({
                    .imageUrl = link.requireData(),
                    .width = kAvatarSize,
                    .height = kAvatarSize,
                    .fit = BoxFit::cover,
                    .errorWidget = [](BuildContext&, std::exception_ptr) -> WidgetPtr {
                      return make<SizedBox>({});
                    },
                    .errorListener =
                        [](std::exception_ptr error) {
                          debugLog("Noti Profile Image Error -----> " + describeException(error));
                        },
                }));
          },
  });
}

WidgetPtr NotificationsState::buildRow(BuildContext& context,
                                       const backend::DocumentSnapshot& notification) {
  const ThemeData& theme = Theme::of(context);
  const AppLocalizations& strings = AppLocalizations::of(context);
  const std::string type = textOf(notification, fields::kNType);
  const bool read = isRead(notification);
  return make<ListTile>({
      .key = valueKey(notification.id()),
      .leading = buildAvatar(textOf(notification, fields::kNSenderId), type == kAlert),
      .title = make<Text>({.data = titleOf(type, textOf(notification, fields::kNSenderFullname)),
                           .style = {.fontSize = 18}}),
      .subtitle = make<Text>(
          {.data = textOf(notification, fields::kNMessage) + "\n" + ageOf(notification)}),
      .trailing = read ? nullptr : make<CustomBadge>({.text = strings.translate("new")}),
      .isThreeLine = true,
      .tileColor =
          read ? std::nullopt : std::optional<Color>(theme.colorScheme.primary.withAlpha(40)),
      .onTap = whenMounted([this, notification] { (void)onRowTap(notification); }),
  });
}

Future<void> NotificationsState::onRowTap(backend::DocumentSnapshot notification) {
  const Lifetime life = lifetime();
  co_await notification.reference().update(readMark());
  if (!life.alive()) co_return;
  appNotifications_.onNotificationClick(context(), textOf(notification, fields::kNMessage),
                                        textOf(notification, fields::kNSenderId),
                                        textOf(notification, fields::kNType));
}

void NotificationsState::deleteAll() {
  const AppLocalizations& strings = AppLocalizations::of(context());
  auto confirmation = std::make_shared<RouteHandle>();
  *confirmation = confirmDialog(context(), strings.translate("all_notifications_will_be_deleted"),
                                whenMounted([this, confirmation] { runDeleteAll(*confirmation); }),
                                strings.translate("DELETE"),
                                {.negativeAction = [confirmation] { confirmation->remove(); }});
}

Task NotificationsState::runDeleteAll(RouteHandle confirmation) {
  const AppLocalizations& strings = AppLocalizations::of(context());
  const std::string failed = strings.translate("something_went_wrong");
  ProgressDialog progress(navigatorKey, /*dismissible=*/true);
  progress.show(strings.translate("processing"));
  // The api is the state's; a copy of what it needs keeps the deletion going if the tab closes.
  UserModel& model = UserModel::instance();
  NotificationsApi api(model.documents(), model, AppModel::instance());
  std::exception_ptr failure;
  try {
    co_await api.deleteUserNotifications();
  } catch (...) {
    failure = std::current_exception();
  }
  // Only the dialogs of this flow close, whatever the user closed meanwhile.
  co_await progress.hide();
  confirmation.remove();
  if (failure) {
    showScaffoldMessage(failed, {.bgcolor = kMessageErrorColor});
    std::rethrow_exception(failure);
  }
}

WidgetPtr NotificationsState::build(BuildContext& context) {
  const AppLocalizations& strings = AppLocalizations::of(context);
  const ThemeData& theme = Theme::of(context);
  return make<Scaffold>({
      .appBar = make<AppBar>({
          .title = make<Text>({.data = strings.translate("notifications")}),
          .actions = {make<IconButton>({
              .icon = make<SvgIcon>({.assetPath = "assets/icons/trash_icon.svg"}),
              .onPressed = [this] { deleteAll(); },
          })},
      }),
      .body = make<StreamBuilder<backend::QuerySnapshot>>({
          .stream = notifications_,
          .builder = [this](BuildContext& context,
                            const AsyncSnapshot<backend::QuerySnapshot>& snapshot) -> WidgetPtr {
            const AppLocalizations& strings = AppLocalizations::of(context);
            if (!snapshot.hasData())
              return make<Processing>({.title = strings.translate("loading")});
            const backend::QuerySnapshot& query = snapshot.requireData();
            if (query.docs().empty())
              return make<NoData>(
                  {.iconName = "bell_icon", .text = strings.translate("no_notification")});
            return make<ListView>({
                .itemCount = static_cast<int>(query.docs().size()),
                .itemBuilder =
                    [this, query](BuildContext& context, int index) {
                      return buildRow(context, query.docs()[static_cast<std::size_t>(index)]);
                    },
                .separatorBuilder = [](BuildContext&, int) -> WidgetPtr {
                  return make<SizedBox>({.height = 10});
                },
            });
          },
      }),
      .backgroundColor = theme.scaffoldBackgroundColor,
  });
}

}  // namespace app
