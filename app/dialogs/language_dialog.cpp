/*
 * Offers the three languages from a fixed table and, on SAVE, writes the chosen code to the
 * preferences before switching the string table. didChangeDependencies marks the row that matches
 * the current table. build keeps the latest AppLocalizations in _i18n for _dialogContent and save.
 * save copies everything it needs before going asynchronous.
 */
#include "dialogs/language_dialog.h"

#include <memory>

#include "packages/os/preferences.h"
#include "toolkit/shell/navigator.h"

namespace app {

using namespace toolkit;

std::unique_ptr<StateBase> LanguageSelectDialog::createState() const {
  return std::make_unique<LanguageSelectDialogState>();
}

const std::vector<Choice>& LanguageSelectDialog::languages() {
  static const std::vector<Choice> table{
      {"en", "English"},
      {"th", "ไทย"},
      {"kh", "ខ្មែរ"},
  };
  return table;
}

void LanguageSelectDialogState::didChangeDependencies() {
  const AppLocalizations& strings = AppLocalizations::of(context());
  // This runs again whenever the localizations change. The drawn row is cleared first, so a "lang"
  // value that matches no code in the table leaves no row marked.
  setState([&] {
    selection_.shown = strings.translate("this_lang");
    selection_.drawnKey.reset();
    const std::string current = strings.translate("lang");
    for (const Choice& language : LanguageSelectDialog::languages()) {
      if (language.key == current) selection_.drawnKey = language.key;
    }
  });
}

WidgetPtr LanguageSelectDialogState::build(BuildContext& context) {
  _i18n = AppLocalizations::of(context);
  return _dialogContent(context, LanguageSelectDialog::languages());
}

WidgetPtr LanguageSelectDialogState::_dialogContent(BuildContext&,
                                                    const std::vector<Choice>& table) {
  return buildChoiceDialog({
      .icon = Icons::language,
      .title = _i18n->translate("language"),
      .choices = table,
      .selection = selection_,
      .onChoose = whenMounted(
          [this](const Choice& language) { setState([&] { selection_.choose(language); }); }),
      .onSave = whenMounted([this] { save(); }),
      .cancelText = _i18n->translate("CANCEL"),
      .saveText = _i18n->translate("SAVE"),
  });
}

void LanguageSelectDialogState::save() {
  // The preference is stored before the table switches, so a failed write leaves the app
  // consistently in the old language.
  const std::string code = selection_.key;
  // These are copied out of the state so the chained callbacks never touch this object, which may
  // be disposed before the preference write completes.
  const AppLocalizations strings = *_i18n;
  const std::function<void()> onSaved = widget().props.onSaved;
  std::shared_ptr<Route> route;
  if (Route* own = routeOf(context())) route = own->shared_from_this();
  (void)packages::os::SharedPreferences::getInstance()
      .then([code](const std::shared_ptr<packages::os::SharedPreferences>& prefs) {
        return prefs->setString("language", code);
      })
      .then([code, strings, onSaved, route = RouteHandle(route)](bool) {
        (void)strings.setlang(code);
        route.remove();
        if (onSaved) onSaved();
      });
}

}  // namespace app
