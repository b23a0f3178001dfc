#include "screens/update_location_screen.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app_root.h"
#include "constants/fields.h"
#include "dialogs/scaffold_message.h"
#include "models/user_model.h"
#include "screens/held_user_settings.h"
#include "toolkit/controls/icons.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/buttons.h"

// The home screen is linked into the app by its own module; until it is, the road ends on the
// first screen of the root, which is where a start-up lands as well.
#if __has_include("screens/home_screen.h")
#include "screens/home_screen.h"
#define ORVELLA_HAS_HOME_SCREEN 1
#else
#include "screens/splash_screen.h"
#endif

namespace app {

using namespace toolkit;

namespace {

constexpr const char* kUnknownPlace = "Unknown";
constexpr const char* kDeviceCountry = "Thailand";
constexpr const char* kDeviceLocality = "Bangkok";

WidgetPtr homeScreen() {
#ifdef ORVELLA_HAS_HOME_SCREEN
  return make<HomeScreen>({});
#else
  return make<SplashScreen>();
#endif
}

// A wide action button with a white bold label, kept off the window's edges.
WidgetPtr actionButton(const std::string& label, std::function<void()> onPressed) {
  return make<Padding>({
      .padding = EdgeInsets::symmetric(20, 0),
      .child = make<DefaultButton>({
          .label = make<Text>(
              {.data = label,
               .style = {.fontSize = 18, .weight = FontWeight::bold, .color = colors::white},
               .textAlign = TextAlign::center}),
          .onPressed = std::move(onPressed),
      }),
  });
}

// Each awaited future below is named first: GCC 12 mishandles temporaries that live across a
// co_await.

// The continue action's stores: the flag (false), then this machine's position and address.
// Gives the locality the notice names; nothing when the permission is refused.
Future<std::optional<std::string>> storeDevicePlace(AppHelper helper) {
  UserModel& model = UserModel::instance();
  const std::string userId = model.user().userId;
  setHeldUserSetting(fields::kUserHideLocation, false);
  Future<void> flag =
      model.updateUserData(singleFieldUpdate(fields::kSettingsHideLocationPath, false), userId);
  co_await flag;
  bool granted = false;
  Future<void> permission = helper.checkLocationPermission([&granted] { granted = true; });
  co_await permission;
  if (!granted) co_return std::nullopt;
  Position position;
  Future<void> located = helper.getUserCurrentLocation([&position](Position p) { position = p; });
  co_await located;
  Future<Placemark> address = helper.getUserAddress(position.latitude, position.longitude);
  (void)co_await address;
  // The address is not used: this client's place is always the same.
  Future<void> stored = helper.updateUserLocation(kDeviceCountry, kDeviceLocality, userId,
                                                  position.latitude, position.longitude);
  co_await stored;
  co_return std::string(kDeviceLocality);
}

// The hide action's stores: the flag (true), then "Unknown" at latitude 0, longitude 0.
Future<std::optional<std::string>> storeHiddenPlace(AppHelper helper) {
  UserModel& model = UserModel::instance();
  const std::string userId = model.user().userId;
  setHeldUserSetting(fields::kUserHideLocation, true);
  Future<void> flag =
      model.updateUserData(singleFieldUpdate(fields::kSettingsHideLocationPath, true), userId);
  co_await flag;
  Future<void> stored = helper.updateUserLocation(kUnknownPlace, kUnknownPlace, userId, 0, 0);
  co_await stored;
  co_return std::string(kUnknownPlace);
}

// Waits for an action's stores under its open dialog, then closes the dialog. Done: the green
// notice naming the place, then the home screen. Failed: the red notice, and the error goes on.
Future<void> finishAction(ProgressDialog pr, AppLocalizations i18n,
                          Future<std::optional<std::string>> stores) {
  std::optional<std::string> place;
  std::exception_ptr failure;
  try {
    place = co_await stores;
  } catch (...) {
    failure = std::current_exception();
  }
  Future<bool> hidden = pr.hide();
  co_await hidden;
  if (failure) {
    showScaffoldMessage(i18n.translate("something_went_wrong"), {.bgcolor = kMessageErrorColor});
    std::rethrow_exception(failure);
  }
  if (!place) co_return;
  showScaffoldMessage(i18n.translate("updated_successfully") + " " +
                          i18n.translate("your_location_is") + " " + *place,
                      {.bgcolor = kMessageSuccessColor});
  UpdateLocationScreenState::_nextScreen();
}

}  // namespace

std::unique_ptr<StateBase> UpdateLocationScreen::createState() const {
  return std::make_unique<UpdateLocationScreenState>();
}

WidgetPtr UpdateLocationScreenState::build(BuildContext& context) {
  _i18n = AppLocalizations::of(context);
  _pr.emplace(context, false);
  const ThemeData& theme = Theme::of(context);
  const std::string request =
      _i18n->translate("the_app_needs_your_permission_to_access_your_device_current_location");
  WidgetList content{
      make<Icon>({.icon = Icons::locationOn, .size = 100.0, .color = theme.colorScheme.primary}),
      make<SizedBox>({.height = 5}),
      make<Padding>({
          .padding = EdgeInsets::symmetric(20, 0),
          .child = make<Text>({.data = request,
                               .style = {.fontSize = 25, .weight = FontWeight::normal},
                               .textAlign = TextAlign::center}),
      }),
      make<SizedBox>({.height = 20}),
      actionButton(_i18n->translate("CONTINUE"),
                   [this] { (void)_getLocationPermission(this->context()); }),
      make<SizedBox>({.height = 20}),
      actionButton(_i18n->translate("HIDE_LOCATION"), [this] { (void)_hideLocation(); }),
  };
  return make<Scaffold>({
      .appBar = make<AppBar>({
          .automaticallyImplyLeading = false,
          .title = make<Text>({.data = _i18n->translate("your_current_location")}),
      }),
      .body = make<Center>({.child = make<SingleChildScrollView>({
                                .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                       .children = std::move(content)}),
                            })}),
  });
}

Task UpdateLocationScreenState::_getLocationPermission(BuildContext& context) {
  // Everything the action needs is copied: the screen may be gone when it resumes.
  const AppLocalizations i18n = AppLocalizations::of(context);
  ProgressDialog pr = *_pr;
  (void)pr.show(i18n.translate("processing"));
  Future<void> finished = finishAction(pr, i18n, storeDevicePlace(helper_));
  co_await finished;
}

Task UpdateLocationScreenState::_hideLocation() {
  const AppLocalizations i18n = *_i18n;
  ProgressDialog pr = *_pr;
  (void)pr.show(i18n.translate("processing"));
  Future<void> finished = finishAction(pr, i18n, storeHiddenPlace(helper_));
  co_await finished;
}

void UpdateLocationScreenState::_nextScreen() {
  EventLoop::currentOrThrow().post([] {
    NavigatorState* navigator = navigatorKey.currentState();
    if (navigator == nullptr) return;
    navigator->pushAndRemoveUntil(makePageRoute([](BuildContext&) { return homeScreen(); }, "home"),
                                  routes::none());
  });
}

}  // namespace app
