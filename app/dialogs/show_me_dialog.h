#pragma once

// The choice of which genders the discover grid shows. Saving writes the stored key to the
// signed-in user's settings in the backend; the held user follows once the backend sends the
// document back.

#include <optional>
#include <string>
#include <vector>

#include "backend/value.h"
#include "dialogs/choice_dialog.h"
#include "localization/app_localizations.h"
#include "toolkit/widgets/framework/state.h"

namespace app {

class ShowMeDialog final : public toolkit::StatefulWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit ShowMeDialog(Props p = {}) : StatefulWidget(p.key) {}
  std::unique_ptr<toolkit::StateBase> createState() const override;

  // The stored keys in the order offered; each is also the string-table key of its text.
  static const std::vector<std::string>& options();
};

// Needs UserModel to hold the user. Rows are marked by stored key; SAVE is enabled only once the
// user chose another row in this opening. A failed write keeps the dialog open and reaches the
// uncaught-error handler.
class ShowMeDialogState final : public toolkit::State<ShowMeDialog> {
 public:
  void initState() override;
  void didChangeDependencies() override;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) override;

 private:
  toolkit::WidgetPtr _dialogContent(toolkit::BuildContext& context,
                                    const std::vector<Choice>& table);
  void save();

  std::optional<backend::Map> settings_;
  // The row drawn selected and the choice made in this opening.
  ChoiceSelection selection_;
  std::optional<AppLocalizations> _i18n;
};

}  // namespace app
