// DropdownButtonFormField: a form field showing the chosen item (or a hint) in an input
// decoration; a click, Enter or Space opens the items as a menu over it. It takes part in the
// enclosing Form: validate() shows the validator's error under it, save() hands the value to
// onSaved, reset() returns to `value`. A new `value` from the parent replaces the shown one.
// Without onChanged, or without items, it is disabled. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/controls/popup_menu.h"
#include "toolkit/input/focus.h"
#include "toolkit/input/form.h"
#include "toolkit/input/input_decorator.h"

namespace toolkit {

template <class T>
struct DropdownMenuItem {
  T value{};
  WidgetPtr child{};
  bool enabled = true;
};

// The field over item indices; DropdownButtonFormField<T> maps them to values.
struct DropdownLook {
  std::vector<MenuEntryLook> items{};
  std::optional<int> value{};
  WidgetPtr hint{};
  WidgetPtr disabledHint{};
  std::function<void(std::optional<int>)> onChanged{};
  std::function<std::optional<std::string>(std::optional<int>)> validator{};
  std::function<void(std::optional<int>)> onSaved{};
  InputDecoration decoration{};
  std::optional<Color> dropdownColor{};
  WidgetPtr icon{};
  AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
  FocusNodePtr focusNode{};
  bool autofocus = false;
};
WidgetPtr buildDropdownFormField(KeyPtr key, DropdownLook look);

template <class T>
class DropdownButtonFormField final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::vector<DropdownMenuItem<T>> items{};
    std::optional<T> value{};
    WidgetPtr hint{};
    WidgetPtr disabledHint{};
    std::function<void(const std::optional<T>&)> onChanged{};
    std::function<std::optional<std::string>(const std::optional<T>&)> validator{};
    std::function<void(const std::optional<T>&)> onSaved{};
    InputDecoration decoration{};
    std::optional<Color> dropdownColor{};  // of the open menu; unset: the theme's card colour
    WidgetPtr icon{};                      // unset: a drop-down arrow
    AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
    FocusNodePtr focusNode{};
    bool autofocus = false;
  };
  explicit DropdownButtonFormField(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;

  WidgetPtr build(BuildContext&) const override {
    auto values = std::make_shared<std::vector<T>>();
    DropdownLook look{.hint = props.hint,
                      .disabledHint = props.disabledHint,
                      .decoration = props.decoration,
                      .dropdownColor = props.dropdownColor,
                      .icon = props.icon,
                      .autovalidateMode = props.autovalidateMode,
                      .focusNode = props.focusNode,
                      .autofocus = props.autofocus};
    for (const auto& item : props.items) {
      if (props.value && item.value == *props.value && !look.value) {
        look.value = int(values->size());
      }
      values->push_back(item.value);
      look.items.push_back({.child = item.child, .enabled = item.enabled});
    }
    const auto valueAt = [values](std::optional<int> i) -> std::optional<T> {
      if (!i || *i < 0 || size_t(*i) >= values->size()) return std::nullopt;
      return (*values)[size_t(*i)];
    };
    if (props.onChanged && !props.items.empty()) {
      look.onChanged = [cb = props.onChanged, valueAt](std::optional<int> i) { cb(valueAt(i)); };
    }
    if (props.validator) {
      look.validator = [cb = props.validator, valueAt](std::optional<int> i) {
        return cb(valueAt(i));
      };
    }
    if (props.onSaved) {
      look.onSaved = [cb = props.onSaved, valueAt](std::optional<int> i) { cb(valueAt(i)); };
    }
    return buildDropdownFormField(nullptr, std::move(look));
  }
};

}  // namespace toolkit
