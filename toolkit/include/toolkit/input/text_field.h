// TextField: an EditableText inside an InputDecorator, styled from the theme; TextFormField: a
// TextField that is a field of the enclosing Form (validator, error text under it, save, reset).
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/input/editable_text.h"
#include "toolkit/input/form.h"
#include "toolkit/input/input_decorator.h"

namespace toolkit {

class TextField final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::shared_ptr<TextEditingController> controller{};
    FocusNodePtr focusNode{};
    // nullopt: a bare editing surface without border, label or padding.
    std::optional<InputDecoration> decoration = InputDecoration{};
    // Merged over the theme's body style in the on-surface colour.
    TextStyleOverride style{};
    TextAlign textAlign = TextAlign::start;
    std::optional<Color> cursorColor{};  // unset: the theme's primary colour
    int minLines = 1;
    int maxLines = 1;  // 0: grows without limit
    bool obscureText = false;
    bool readOnly = false;
    bool autofocus = false;
    bool enabled = true;
    TextInputType keyboardType = TextInputType::text;
    std::optional<TextInputAction> textInputAction{};
    std::vector<TextInputFormatter> inputFormatters{};
    // With a value, input stops at this many UTF-16 code units (what users count).
    std::optional<size_t> maxLength{};
    std::function<void(const std::string&)> onChanged{};
    std::function<void(const std::string&)> onSubmitted{};
    std::function<void()> onTap{};
  };
  explicit TextField(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

class TextFormField final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    // With a controller, the field's value is the controller's text (initialValue is ignored).
    std::shared_ptr<TextEditingController> controller{};
    std::optional<std::string> initialValue{};
    FocusNodePtr focusNode{};
    InputDecoration decoration{};
    TextStyleOverride style{};
    int minLines = 1;
    int maxLines = 1;
    bool obscureText = false;
    bool readOnly = false;
    bool autofocus = false;
    bool enabled = true;
    TextInputType keyboardType = TextInputType::text;
    std::optional<TextInputAction> textInputAction{};
    std::vector<TextInputFormatter> inputFormatters{};
    std::optional<size_t> maxLength{};
    // The error text for the current text, or nullopt when it is valid.
    std::function<std::optional<std::string>(const std::string&)> validator{};
    std::function<void(const std::string&)> onSaved{};
    std::function<void(const std::string&)> onChanged{};
    std::function<void(const std::string&)> onFieldSubmitted{};
    AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
  };
  explicit TextFormField(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

}  // namespace toolkit
