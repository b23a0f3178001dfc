// The decoration around a text field or a drop-down: border (outlined with a gap for the
// floating label, underline or none), fill, label, hint, prefix and suffix, and the error or
// helper text under the field. Unset values come from the theme's input decoration theme.
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

struct InputDecoration {
  // Describes the field; shown inside while the field is empty and unfocused (unless it always
  // floats), and above the field otherwise.
  std::optional<std::string> labelText{};
  std::optional<TextStyle> labelStyle{};
  // Shown inside while the field is empty (and the label is not sitting inside).
  std::optional<std::string> hintText{};
  std::optional<TextStyle> hintStyle{};
  int hintMaxLines = 1;
  // Under the field; errorText replaces it and turns the border and label to the error colour.
  std::optional<std::string> helperText{};
  std::optional<std::string> errorText{};
  std::optional<TextStyle> errorStyle{};
  int errorMaxLines = 2;
  std::optional<FloatingLabelBehavior> floatingLabelBehavior{};
  // Icons sit in a 48-wide box outside the text's padding; prefix / suffix widgets sit right
  // next to the text.
  WidgetPtr prefixIcon{};
  WidgetPtr prefix{};
  WidgetPtr suffixIcon{};
  WidgetPtr suffix{};
  std::optional<InputBorderStyle> border{};
  std::optional<bool> isDense{};
  std::optional<bool> filled{};
  std::optional<Color> fillColor{};
  std::optional<EdgeInsets> contentPadding{};

  // A decoration without border, label or padding: only the hint.
  static InputDecoration collapsed(std::string hint) {
    return {.hintText = std::move(hint),
            .border = InputBorderStyle{.kind = InputBorderStyle::Kind::none},
            .contentPadding = EdgeInsets{}};
  }
};

// Lays the decoration out around `child` (the editing surface or a drop-down's value).
class InputDecorator final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    InputDecoration decoration{};
    bool isFocused = false;
    bool isEmpty = true;  // whether the hint (or an inside label) shows
    bool enabled = true;
    WidgetPtr child{};
  };
  explicit InputDecorator(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
