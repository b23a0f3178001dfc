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

struct ChoiceDialogParts {
  toolkit::IconData icon{};
  std::string title{};
  std::vector<Choice> choices{};
  // The row drawn selected, by key; none when unset or when no row has that key.
  std::optional<std::string> selectedKey{};
  // Told the key of a tapped row that is not the one drawn selected.
  std::function<void(const Choice&)> onChoose{};
  std::string cancelText{};
  std::string saveText{};
  std::function<void()> onCancel{};
  std::function<void()> onSave{};  // unset: SAVE is disabled
};

// The whole dialog surface (card colour, elevation 3, corners of 8), as tall as its content.
toolkit::WidgetPtr buildChoiceDialog(ChoiceDialogParts parts);

}  // namespace app
