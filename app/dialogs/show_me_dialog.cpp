/*
 * Lets the user pick one of the show-me keys and writes the pick to the backend settings.
 * initState copies the held user's settings, and didChangeDependencies marks the stored row once
 * localizations are reachable. build rebuilds the translated table on every pass. save sends a
 * single-field update and closes this dialog's own route when the update completes.
 */
#include "dialogs/show_me_dialog.h"

#include "constants/fields.h"
#include "constants/values.h"
#include "models/user_model.h"
#include "screens/held_user_settings.h"
#include "toolkit/foundation/debug_log.h"
#include "toolkit/shell/navigator.h"

namespace app {

using namespace toolkit;

std::unique_ptr<StateBase> ShowMeDialog::createState() const {
  return std::make_unique<ShowMeDialogState>();
}

const std::vector<std::string>& ShowMeDialog::options() {
  static const std::vector<std::string> keys{values::kShowMeFemale, values::kShowMeMale,
                                             values::kShowMeTransgender, values::kShowMeEveryone};
  return keys;
}

void ShowMeDialogState::initState() {
  settings_ = UserModel::instance().user().settings;
}

void ShowMeDialogState::didChangeDependencies() {
  // A missing settings map, an unset field or a value that is not a string leaves the default
  // selection as it is.
  const backend::Value* stored = settings_ ? settings_->find(fields::kUserShowMe) : nullptr;
  if (stored == nullptr || !stored->is<std::string>()) return;
  const AppLocalizations& strings = AppLocalizations::of(context());
  // Translation reads the localizations from the context, so the stored row is marked here rather
  // than in initState.
  setState([&] {
    selection_.shown = strings.translate(stored->asString());
    selection_.drawnKey = stored->asString();
  });
}

WidgetPtr ShowMeDialogState::build(BuildContext& context) {
  _i18n = AppLocalizations::of(context);
  std::vector<Choice> table;
  for (const std::string& key : ShowMeDialog::options())
    table.push_back({key, _i18n->translate(key)});
  return _dialogContent(context, table);
}

WidgetPtr ShowMeDialogState::_dialogContent(BuildContext&, const std::vector<Choice>& table) {
  return buildChoiceDialog({
      .icon = Icons::wc,
      .title = _i18n->translate("show_me"),
      .choices = table,
      .selection = selection_,
      .onChoose = whenMounted([this](const Choice& option) {
        setState([&] { selection_.choose(option); });
        debugLog("Selected option: " + option.shown);
      }),
      .onSave = whenMounted([this] { save(); }),
      .cancelText = _i18n->translate("CANCEL"),
      .saveText = _i18n->translate("SAVE"),
  });
}

void ShowMeDialogState::save() {
  UserModel& model = UserModel::instance();
  std::shared_ptr<Route> route;
  // The route is taken now, while the context is still valid, so the completion removes this sheet
  // and not whatever route is on top by then.
  if (Route* own = routeOf(context())) route = own->shared_from_this();
  (void)model
      .updateUserData(singleFieldUpdate(fields::kSettingsShowMePath, selection_.key),
                      model.user().userId)
      .then([route = RouteHandle(route)] {
        route.remove();
        debugLog("Show me option() -> saved");
      });
}

}  // namespace app
