#pragma once

// The choice of the interface language among the three the app ships. Saving stores the code in
// the "language" preference, switches the current string table and calls the opener's callback
// (the settings screen restarts the root with it, so every screen is built again).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/choice_dialog.h"
#include "localization/app_localizations.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class LanguageSelectDialog final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::function<void()> onSaved{};  // called after the dialog closed on SAVE; may be unset
  };
  explicit LanguageSelectDialog(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<toolkit::StateBase> createState() const override;

  // Code and own name of each language, in the order offered. Names are never translated.
  static const std::vector<Choice>& languages();
};

// Rows are marked and saved by code: the current table's "lang" preselects its row, and SAVE is
// enabled only once the user chose another row in this opening. A failing preference write keeps
// the dialog open, restarts nothing and reaches the uncaught-error handler.
class LanguageSelectDialogState final : public toolkit::State<LanguageSelectDialog> {
 public:
  void didChangeDependencies() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

 private:
  toolkit::WidgetPtr _dialogContent(toolkit::BuildContext& context,
                                    const std::vector<Choice>& table);
  void save();

  // The row drawn selected and the choice made in this opening.
  ChoiceSelection selection_;
  std::optional<AppLocalizations> _i18n;
};

}  // namespace app
