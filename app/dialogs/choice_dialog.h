#pragma once

// The look the settings' choice dialogs share: a header with an icon and a title, one radio row
// per choice, and CANCEL / SAVE spread evenly below.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/controls/icons.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

// One row: what is stored (a code or a key) and what the row shows.
struct Choice {
  std::string key;
  std::string shown;
};

// What the user picked in one opening of a choice dialog. The row drawn selected may be only
// preselected (the current value); `key` is set only by a choice made in this opening.
struct ChoiceSelection {
  std::string shown{};                    // the text of the chosen row
  std::string key{};                      // its code or key; empty until the user chose
  std::optional<std::string> drawnKey{};  // the row drawn selected, by key
  void choose(const Choice& choice) {
    shown = choice.shown;
    key = choice.key;
    drawnKey = choice.key;
  }
  bool chosen() const { return !key.empty(); }
};

struct ChoiceDialogParts {
  toolkit::IconData icon{};
  std::string title{};
  std::vector<Choice> choices{};
  ChoiceSelection selection{};
  // Told the row tapped when it is not the one drawn selected.
  std::function<void(const Choice&)> onChoose{};
  // SAVE's action; the button is enabled only once selection.chosen(). CANCEL closes the
  // dialog's own route.
  std::function<void()> onSave{};
  std::string cancelText{};
  std::string saveText{};
};

// The whole dialog surface (card colour, elevation 3, corners of 8), as tall as its content.
toolkit::WidgetPtr buildChoiceDialog(ChoiceDialogParts parts);

}  // namespace app
