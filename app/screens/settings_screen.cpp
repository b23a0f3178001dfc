/*
 * Shows and edits the signed-in user's discovery settings as a scrolling list of cards, reading
 * the user from UserModel. initState copies the stored settings into the screen's fields once,
 * clamping them to the allowed ranges, and build draws the cards from those fields and the model.
 * Sliders change only the fields while dragged and write the backend when the drag ends; switches
 * update the field and the backend together. Location refreshes, both plain and from the passport
 * screen, go through _updateUserLocation, which wraps the model's write in a progress dialog.
 */
#include "screens/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>

#include "app_root.h"
#include "constants/fields.h"
#include "constants/values.h"
#include "dialogs/language_dialog.h"
#include "dialogs/progress_dialog.h"
#include "dialogs/scaffold_message.h"
#include "dialogs/show_me_dialog.h"
#include "helpers/app_helper.h"
#include "helpers/number_format.h"
#include "helpers/pin_session_helper.h"
#include "models/app_model.h"
#include "models/user_model.h"
#include "screens/held_user_settings.h"
#include "screens/passport_screen.h"
#include "toolkit/controls/buttons.h"
#include "toolkit/controls/card.h"
#include "toolkit/controls/icons.h"
#include "toolkit/controls/list_tile.h"
#include "toolkit/controls/toggles.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/shell/change_notifier.h"
#include "toolkit/shell/dialogs.h"
#include "toolkit/shell/navigator.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets.h"
#include "widgets/debug_widget.h"
#include "widgets/svg_icon.h"

namespace app {

using namespace toolkit;
using packages::pickers::PickedPlace;

namespace {

constexpr Color kOnColor{0xFFF44336};   // a hidden location or profile
constexpr Color kOffColor{0xFF4CAF50};  // visible
// Used when AppModel has no app info yet; the slider's top is then 50 km.
constexpr double kDefaultFreeMaxDistance = 50;
// Written as both country and city when the location is hidden.
constexpr const char* kUnknownPlace = "Unknown";

// Whole numbers the way the sliders show them: halves away from zero.
std::string whole(double value) {
  return formatFixed(value, 0);
}

std::string boolText(bool value) {
  return value ? "true" : "false";
}

// The number under `key`, or `fallback` when it is absent or not a finite number.
double numberSetting(const backend::Map& settings, const char* key, double fallback) {
  const backend::Value* value = settings.find(key);
  // Only integer or double values count, and integers come back as doubles through asNumber; a
  // stored string such as "30" takes the fallback.
  if (value == nullptr || !(value->is<std::int64_t>() || value->is<double>())) return fallback;
  const double number = value->asNumber();
  // A NaN or infinite stored value also takes the fallback, so the clamps in initUserSettings
  // never receive one.
  return std::isfinite(number) ? number : fallback;
}

// The free account's cap is the distance slider's maximum here for every user, and the starting
// distance when none is stored.
double freeMaxDistance() {
  AppModel& model = AppModel::instance();
  return model.hasAppInfo() ? model.appInfo().freeAccountMaxDistance : kDefaultFreeMaxDistance;
}

// Only these two statuses are the user's own to switch between; the others are set by the
// moderators and stay.
bool ownsStatus(const std::string& status) {
  return status == values::kStatusActive || status == values::kStatusHidden;
}

// Both ages go into one map so that a single updateUserData call writes them together.
backend::Map ageRangeUpdate(std::int64_t minAge, std::int64_t maxAge) {
  backend::Map map;
  map.set(fields::kSettingsMinAgePath, minAge);
  map.set(fields::kSettingsMaxAgePath, maxAge);
  return map;
}

WidgetPtr text(std::string data, TextStyleOverride style = {}) {
  return make<Text>({.data = std::move(data), .style = style});
}

WidgetPtr settingsCard(WidgetPtr child) {
  return make<Card>(
      {.elevation = 2, .margin = EdgeInsets::symmetric(12, 6), .child = std::move(child)});
}

// Called by both the model's onFailure callback and the catch path of _updateUserLocation.
void showLocationFailure(const std::string& text) {
  showScaffoldMessage(text, {.bgcolor = kMessageErrorColor});
}

}  // namespace

std::unique_ptr<StateBase> SettingsScreen::createState() const {
  return std::make_unique<SettingsScreenState>();
}

// The settings are read once. Later backend changes do not move the sliders or switches; only the
// texts that build reads from the model follow them.
void SettingsScreenState::initState() {
  initUserSettings();
}

void SettingsScreenState::initUserSettings() {
  const User& user = UserModel::instance().user();
  // A user with no settings map reads as an empty map, so every value below takes its default.
  const backend::Map settings = user.settings.value_or(backend::Map{});
  // A negative cap from app info becomes 0, which keeps the slider's min no greater than its max.
  const double limit = std::max(0.0, freeMaxDistance());
  setState([&] {
    maxDistanceLimit_ = limit;
    // With no stored distance, the slider starts at the cap. A stored 80 with a cap of 50 shows
    // 50.
    _selectedMaxDistance =
        std::clamp(numberSetting(settings, fields::kUserMaxDistance, limit), 0.0, limit);
    // The ages default to 18 and 100 and are then clamped into [kMinAge, kMaxAge].
    const double minAge = std::clamp(numberSetting(settings, fields::kUserMinAge, 18.0),
                                     SettingsScreen::kMinAge, SettingsScreen::kMaxAge);
    const double maxAge = std::clamp(numberSetting(settings, fields::kUserMaxAge, 100.0),
                                     SettingsScreen::kMinAge, SettingsScreen::kMaxAge);
    // A reversed pair is swapped: a stored min of 40 and max of 30 give the range 30 - 40.
    _selectedAgeRange = {std::min(minAge, maxAge), std::max(minAge, maxAge)};
    _selectedAgeRangeLabels = {whole(_selectedAgeRange.start), whole(_selectedAgeRange.end)};
    // This only ever sets the flag; any status other than hidden leaves the field as it was.
    if (user.status == values::kStatusHidden) hideProfile_ = true;
    const backend::Value* hide = settings.find(fields::kUserHideLocation);
    // Only a stored boolean true hides the location; an absent or non-boolean value reads as
    // visible.
    hideLocation_ = hide != nullptr && hide->is<bool>() && hide->asBool();
    alwaysAskPin_ = PinSessionHelper::isAlwaysAskEnabled(user.settings);
  });
}

WidgetPtr SettingsScreenState::build(BuildContext& context) {
  // Kept for the card builders and the actions, which all translate through it; an action that
  // reads _i18n relies on a build having run first.
  _i18n = AppLocalizations::of(context);
  // Rebuilt whenever the model brings a new user, so the texts read from it follow the backend.
  (void)ModelScope<UserModel>::maybeOf(context);
  // The cards appear on screen in the order of this list.
  return make<Scaffold>({
      .appBar = make<AppBar>({.title = text(_i18n->translate("settings"))}),
      .body = make<ListView>({
          .padding = EdgeInsets::symmetric(0, 8),
          .children =
              {
                  locationCard(context),
                  passportCard(context),
                  maxDistanceCard(context),
                  ageRangeCard(context),
                  showMeCard(context),
                  hideLocationCard(context),
                  hideProfileCard(context),
                  alwaysAskPinCard(context),
                  languageCard(context),
                  referralCode(context),
              },
      }),
  });
}

// --- Rows ---------------------------------------------------------------------------------------

WidgetPtr SettingsScreenState::locationCard(BuildContext& context) {
  // If the country or locality is empty, the subtitle still shows the comma between them.
  const User& user = UserModel::instance().user();
  const Color primary = Theme::of(context).colorScheme.primary;
  return settingsCard(make<ListTile>({
      .leading =
          make<SvgIcon>({.assetPath = "assets/icons/location_point_icon.svg", .color = primary}),
      .title = text(_i18n->translate("your_current_location")),
      .subtitle = text(user.country + ", " + user.locality),
      .trailing = make<TextButton>({
          .onPressed = [this] { onUpdatePressed(); },
          .child = text(_i18n->translate("UPDATE")),
      }),
  }));
}

WidgetPtr SettingsScreenState::passportCard(BuildContext& context) {
  const Color primary = Theme::of(context).colorScheme.primary;
  return settingsCard(make<ListTile>({
      .leading = make<Icon>({.icon = Icons::flight, .color = primary}),
      .title = text(_i18n->translate("passport"), {.weight = FontWeight::bold, .color = primary}),
      .subtitle =
          text(_i18n->translate("travel_to_any_country_or_city_and_match_with_people_there")),
      .trailing = make<TextButton>({
          .onPressed = [this] { _goToPassportScreen(); },
          .child = text(_i18n->translate("travel_now")),
      }),
  }));
}

WidgetPtr SettingsScreenState::maxDistanceCard(BuildContext&) {
  // The same text feeds both the title and the slider's label; for example, 23.6 shows as "24 km".
  const std::string km = whole(_selectedMaxDistance) + " km";
  return settingsCard(make<Column>({
      .mainAxisSize = MainAxisSize::min,
      .children =
          {
              make<ListTile>({
                  .title = text(_i18n->translate("maximum_distance") + " " + km),
                  .subtitle = text(_i18n->translate("show_people_within_this_radius")),
              }),
              make<Slider>({
                  .value = _selectedMaxDistance,
                  .min = 0,
                  .max = maxDistanceLimit_,
                  .divisions = SettingsScreen::kDivisions,
                  .label = km,
                  .onChanged =
                      [this](double value) {
                        // Dragging moves only the local value; the backend is written once per
                        // drag, in onMaxDistanceEnd.
                        setState([&] { _selectedMaxDistance = value; });
                        debugLog("_selectedMaxDistance: " + formatFixed(value, 2));
                      },
                  .onChangeEnd = [this](double value) { onMaxDistanceEnd(value); },
              }),
          },
  }));
}

WidgetPtr SettingsScreenState::ageRangeCard(BuildContext&) {
  return settingsCard(make<Column>({
      .mainAxisSize = MainAxisSize::min,
      .children =
          {
              make<ListTile>({
                  .title = text(_i18n->translate("age_range")),
                  .subtitle = text(_i18n->translate("show_people_within_this_age_range")),
                  .trailing =
                      text(whole(_selectedAgeRange.start) + " - " + whole(_selectedAgeRange.end),
                           {.fontSize = 16}),
              }),
              make<RangeSlider>({
                  .values = _selectedAgeRange,
                  .min = SettingsScreen::kMinAge,
                  .max = SettingsScreen::kMaxAge,
                  .divisions = SettingsScreen::kDivisions,
                  .labels = _selectedAgeRangeLabels,
                  .onChanged =
                      [this](RangeValues values) {
                        // The labels are updated with the range so the thumbs' labels and the
                        // row's text agree while dragging; the write waits for onAgeRangeEnd.
                        setState([&] {
                          _selectedAgeRange = values;
                          _selectedAgeRangeLabels = {whole(values.start), whole(values.end)};
                        });
                      },
                  .onChangeEnd = [this](RangeValues values) { onAgeRangeEnd(values); },
              }),
          },
  }));
}

WidgetPtr SettingsScreenState::showMeCard(BuildContext&) {
  // The trailing text is read from the user model on each build, not from a field of this state.
  return settingsCard(make<ListTile>({
      .leading = make<Icon>({.icon = Icons::wc}),
      .title = text(_i18n->translate("show_me")),
      .trailing = text(_showMeOption(*_i18n), {.fontSize = 16}),
      .onTap = [this] { openShowMeDialog(); },
  }));
}

WidgetPtr SettingsScreenState::hideLocationCard(BuildContext&) {
  // Read into a local so the icon, the text colour and the switch all agree within this build.
  const bool on = hideLocation_;
  return settingsCard(make<ListTile>({
      .leading = make<Icon>({.icon = on ? Icons::locationOff : Icons::locationOn}),
      .title = text(_i18n->translate("hide_location")),
      .subtitle = text(_i18n->translate(on ? "your_location_is_hidden_on_discover_tab"
                                           : "your_location_is_visible_on_discover_tab"),
                       {.color = on ? kOnColor : kOffColor}),
      .trailing = make<Switch>({
          .value = on,
          .onChanged = [this](bool value) { onHideLocation(value); },
      }),
  }));
}

WidgetPtr SettingsScreenState::hideProfileCard(BuildContext&) {
  const bool on = hideProfile_;
  // A status the moderators set is not the user's to lift: the switch shows it off and disabled.
  const bool owned = ownsStatus(UserModel::instance().user().status);
  Switch::Props toggle{.value = on};
  // The handler is attached only for an owned status. onHideProfile checks the status again,
  // because it can change between this build and the tap.
  if (owned) toggle.onChanged = [this](bool value) { onHideProfile(value); };
  return settingsCard(make<ListTile>({
      .leading = make<Icon>({.icon = on ? Icons::visibilityOff : Icons::visibility}),
      .title = text(_i18n->translate("hide_profile")),
      .subtitle = text(_i18n->translate(on ? "your_profile_is_hidden_on_discover_tab"
                                           : "your_profile_is_visible_on_discover_tab"),
                       {.color = on ? kOnColor : kOffColor}),
      .trailing = make<Switch>(std::move(toggle)),
  }));
}

WidgetPtr SettingsScreenState::alwaysAskPinCard(BuildContext&) {
  // The switch flips at once. The backend write and the PIN session change run in a task whose
  // result is discarded.
  return settingsCard(make<ListTile>({
      .leading = make<Icon>({.icon = Icons::lock}),
      .title = text(_i18n->translate("always_ask_for_pin")),
      .subtitle = text(_i18n->translate("always_ask_for_pin_description")),
      .trailing = make<Switch>({
          .value = alwaysAskPin_,
          .onChanged = [this](bool value) { (void)_updateAlwaysAskPin(value); },
      }),
  }));
}

WidgetPtr SettingsScreenState::languageCard(BuildContext&) {
  return settingsCard(make<ListTile>({
      .leading = make<Icon>({.icon = Icons::language}),
      .title = text(_i18n->translate("language")),
      .trailing = text(_i18n->translate("this_lang"), {.fontSize = 16}),
      .onTap = [this] { openLanguageDialog(); },
  }));
}

WidgetPtr SettingsScreenState::referralCode(BuildContext&) {
  return make<DebugWidget>(DebugWidget::Props{
      .child = settingsCard(make<ListTile>({
          .title = text(_i18n->translate("referral_code")),
          .trailing = text(_refCode(), {.fontSize = 16}),
      })),
  });
}

// --- Actions -------------------------------------------------------------------------------------

void SettingsScreenState::onUpdatePressed() {
  // A hidden location is stored as Unknown at 0, 0 (see onHideLocation). Refreshing it would
  // overwrite that, so the user is asked to unhide first.
  if (hideLocation_) {
    showScaffoldMessage(_i18n->translate("please_unhide_your_location_to_update_it"));
    return;
  }
  (void)_updateUserLocation(context(), false);
}

// Shows a progress dialog, waits for UserModel's location write, and hides the dialog on both
// outcomes. On failure it shows the error message and rethrows into the returned Task.
Task SettingsScreenState::_updateUserLocation(BuildContext& context, bool isPassport,
                                              std::optional<PickedPlace> /*locationResult*/) {
  // Copied first: the screen may be gone when the write completes.
  const AppLocalizations i18n = AppLocalizations::of(context);
  ProgressDialog pr(context, false);
  (void)pr.show(i18n.translate("updating_location"));
  // Translated up front, together with the success text, so that neither result path needs the
  // context after the await.
  const std::string failureText = i18n.translate("we_were_unable_to_update_your_location");
  // Named before the await: GCC mishandles temporaries that live across a co_await.
  const std::function<void()> onFailure = [failureText] { showLocationFailure(failureText); };
  const std::function<void()> onSuccess =
      [success = i18n.translate("location_updated_successfully")] { showScaffoldMessage(success); };
  std::exception_ptr failure;
  // The model also gets its own failure and success callbacks; this catch handles an exception
  // that escapes the future itself.
  try {
    Future<void> stored =
        UserModel::instance().updateUserLocation(isPassport, onFailure, onSuccess);
    co_await stored;
  } catch (...) {
    // Kept rather than rethrown inside the catch, so the dialog is hidden before the error
    // propagates.
    failure = std::current_exception();
  }
  (void)pr.hide();
  if (failure) {
    showLocationFailure(failureText);
    std::rethrow_exception(failure);
  }
}

void SettingsScreenState::_goToPassportScreen() {
  // The route's result holds the place PassportScreen pops with, or nothing when it closes without
  // one.
  auto pushed = Navigator::of(context()).push<PickedPlace>(
      makePageRoute([](BuildContext&) { return make<PassportScreen>(); }, "passport"));
  (void)pushed.result.then(whenMounted([this](const std::optional<PickedPlace>& place) {
    if (!place) {
      debugLog("_goToPassportScreen() -> result: empty");
      return;
    }
    (void)_updateUserLocation(context(), true, place);
    debugLog("_goToPassportScreen() -> result: " + place->countryName + ", " + place->cityName);
  }));
}

void SettingsScreenState::onMaxDistanceEnd(double value) {
  // The value written and the value logged are both this roundToDecimals(..., 2) result, not the
  // raw slider value.
  const double stored = roundToDecimals(value, 2);
  UserModel& model = UserModel::instance();
  (void)model
      .updateUserData(singleFieldUpdate(fields::kSettingsMaxDistancePath, stored),
                      model.user().userId)
      .then([stored] { debugLog("User max distance updated -> " + formatFixed(stored, 2)); });
}

void SettingsScreenState::onAgeRangeEnd(RangeValues values) {
  // Rounded with roundToDecimals before the cast, so the whole number is not just the cast's
  // truncation of the slider value.
  const auto minAge = static_cast<std::int64_t>(roundToDecimals(values.start, 0));
  const auto maxAge = static_cast<std::int64_t>(roundToDecimals(values.end, 0));
  UserModel& model = UserModel::instance();
  (void)model.updateUserData(ageRangeUpdate(minAge, maxAge), model.user().userId);
}

void SettingsScreenState::onHideLocation(bool value) {
  // The local flag changes first so the switch moves at once; the held setting uses the same key
  // that initUserSettings reads.
  setState([&] { hideLocation_ = value; });
  setHeldUserSetting(fields::kUserHideLocation, value);
  UserModel& model = UserModel::instance();
  const std::string userId = model.user().userId;
  (void)model.updateUserData(singleFieldUpdate(fields::kSettingsHideLocationPath, value), userId)
      .then([value] { debugLog("HideLocation: " + boolText(value)); });
  // This runs alongside the settings write, not after it. Hiding replaces the place with
  // Unknown/Unknown at 0, 0; unhiding fetches a fresh location through _updateUserLocation, with
  // its progress dialog.
  if (value) {
    (void)AppHelper().updateUserLocation(kUnknownPlace, kUnknownPlace, userId, 0, 0).then([] {
      debugLog("Location set to Unknown");
    });
  } else {
    (void)_updateUserLocation(context(), false);
  }
}

void SettingsScreenState::onHideProfile(bool value) {
  UserModel& model = UserModel::instance();
  // Repeats the card's check, so a moderator-set status is never replaced with active or hidden.
  if (!ownsStatus(model.user().status)) return;
  setState([&] { hideProfile_ = value; });
  (void)model
      .updateUserData(singleFieldUpdate(fields::kUserStatus,
                                        value ? values::kStatusHidden : values::kStatusActive),
                      model.user().userId)
      .then([value] { debugLog("Profile hidden: " + boolText(value)); });
}

Task SettingsScreenState::_updateAlwaysAskPin(bool value) {
  // The switch moves before any write, and it is not moved back if the write fails.
  setState([&] { alwaysAskPin_ = value; });
  UserModel& model = UserModel::instance();
  const std::string userId = model.user().userId;
  Future<void> stored =
      model.updateUserData(singleFieldUpdate(fields::kSettingsAlwaysAskPinPath, value), userId);
  co_await stored;
  // Turning the setting on clears the PIN session, and turning it off marks the session active.
  // This happens only after the settings write has completed.
  Future<void> session =
      value ? PinSessionHelper::clearSession(userId) : PinSessionHelper::markSessionActive(userId);
  co_await session;
}

// No reload follows the dialog; the Show me row changes when the model next rebuilds this screen.
void SettingsScreenState::openShowMeDialog() {
  (void)showDialog(context(), {.builder = [](BuildContext&) { return make<ShowMeDialog>(); }});
}

void SettingsScreenState::openLanguageDialog() {
  // Saving a language restarts the app from this screen's context, and only while the screen is
  // still mounted.
  auto restart = whenMounted([this] { RestartWidget::restartApp(context()); });
  (void)showDialog(context(), {.builder = [restart](BuildContext&) {
                     return make<LanguageSelectDialog>({.onSaved = restart});
                   }});
}

// --- Texts ---------------------------------------------------------------------------------------

std::string SettingsScreenState::_showMeOption(const AppLocalizations& i18n) const {
  // Missing settings, a missing key or a non-string value all show "everyone"; a stored string is
  // itself used as the translation key.
  const auto& settings = UserModel::instance().user().settings;
  const backend::Value* stored = settings ? settings->find(fields::kUserShowMe) : nullptr;
  if (stored == nullptr || !stored->is<std::string>()) return i18n.translate("everyone");
  return i18n.translate(stored->asString());
}

std::string SettingsScreenState::_refCode() const {
  return UserModel::instance().user().referralCode;
}

}  // namespace app
