/*
 * Builds the text field widgets on top of EditableText. TextField takes its style and colours from
 * the theme and appends a length limit after the caller's formatters. When a decoration is given,
 * it wraps the editable in an InputDecorator inside a Listener that focuses the field on a primary
 * press. Its state uses the caller's controller and focus node or creates its own, and listens to
 * both: it rebuilds on every focus change and whenever the text turns empty or non-empty.
 * TextFormField ties such a field to a FormField. Typing reaches the form value through onChanged,
 * text set by code reaches it through a controller listener, and reset writes back into the
 * controller.
 */
#include "toolkit/input/text_field.h"

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/pointer.h"

namespace toolkit {

namespace {

class TextFieldState final : public State<TextField> {
 public:
  void initState() override { attach(); }

  void didUpdateWidget(const TextField& old) override {
    // Either swap moves both listeners, because detach and attach always handle the pair together.
    if (old.props.controller != widget().props.controller ||
        old.props.focusNode != widget().props.focusNode) {
      detach();
      attach();
    }
  }

  void dispose() override { detach(); }

  WidgetPtr build(BuildContext& context) override {
    const TextField::Props& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    TextStyle base = theme.textTheme.bodyLarge;
    // Disabled fields draw their text at 38% opacity.
    base.color = theme.colorScheme.onSurface.withOpacity(p.enabled ? 1.0 : 0.38);
    const TextStyle style = p.style.applyTo(base);

    std::vector<TextInputFormatter> formatters = p.inputFormatters;
    // The limit runs last, so it counts the text the caller's formatters produced.
    if (p.maxLength) formatters.push_back(limitLength(*p.maxLength));

    WidgetPtr editable = make<EditableText>({
        .controller = controller_,
        .focusNode = node_,
        .style = TextStyleOverride::from(style),
        .textAlign = p.textAlign,
        .cursorColor = p.cursorColor.value_or(theme.colorScheme.primary),
        .selectionColor = theme.colorScheme.primary.withOpacity(0.3),
        .minLines = p.minLines,
        .maxLines = p.maxLines,
        .obscureText = p.obscureText,
        .readOnly = p.readOnly,
        .autofocus = p.autofocus,
        .enabled = p.enabled,
        .keyboardType = p.keyboardType,
        .textInputAction = p.textInputAction,
        .inputFormatters = std::move(formatters),
        .onChanged = p.onChanged,
        .onSubmitted = p.onSubmitted,
        .onTap = p.onTap,
    });
    // Without a decoration, no decorator or focusing Listener is added.
    if (!p.decoration) return editable;

    const TextEditingValue& v = controller_->value();
    WidgetPtr decorated = make<InputDecorator>({
        .decoration = *p.decoration,
        .isFocused = node_->hasFocus(),
        .isEmpty = v.text.empty() && v.composing.empty(),
        .enabled = p.enabled,
        .child = editable,
    });
    // A press on the decoration (padding, label, icons) focuses the field too.
    return make<Listener>({
        .onPointerDown =
            [node = node_, enabled = p.enabled](const PointerEvent& e) {
              // Only an enabled field with the primary button pressed takes focus; the node and
              // flag are captured by value.
              if (enabled && (e.buttons & kPrimaryButton)) node->requestFocus();
            },
        .child = decorated,
    });
  }

 private:
  void attach() {
    controller_ = widget().props.controller;
    if (!controller_) {
      // Created once and kept across detach and attach, so switching to a caller's controller and
      // back to none keeps the earlier text.
      if (!ownController_) ownController_ = std::make_shared<TextEditingController>();
      controller_ = ownController_;
    }
    node_ = widget().props.focusNode;
    if (!node_) {
      if (!ownNode_) ownNode_ = makeFocusNode({.debugLabel = "TextField"});
      node_ = ownNode_;
    }
    // Emptiness and focus decide where the label and hint go.
    controllerListener_ = controller_->addListener(whenMounted([this] {
      const bool empty = controller_->text().empty() && controller_->value().composing.empty();
      // Rebuilds only when emptiness flips, not on every keystroke.
      if (empty != wasEmpty_) {
        wasEmpty_ = empty;
        setState();
      }
    }));
    // Seeds the flag from the current text before any notification arrives.
    wasEmpty_ = controller_->text().empty();
    // Focus drives the decoration, so every focus change rebuilds.
    focusListener_ = node_->addListener(whenMounted([this] { setState(); }));
  }

  void detach() {
    // Removes by the ids saved in attach, so it must run before controller_ and node_ are
    // reassigned.
    controller_->removeListener(controllerListener_);
    node_->removeListener(focusListener_);
  }

  std::shared_ptr<TextEditingController> ownController_, controller_;
  FocusNodePtr ownNode_, node_;
  int controllerListener_ = 0;
  int focusListener_ = 0;
  bool wasEmpty_ = true;
};

class TextFormFieldState final : public State<TextFormField> {
 public:
  void initState() override {
    controller_ = widget().props.controller;
    // Without a controller, one is created from initialValue; its text becomes the form field's
    // initial value, which reset restores.
    if (!controller_) {
      controller_ =
          std::make_shared<TextEditingController>(widget().props.initialValue.value_or(""));
    }
    // Captured once, so later controller swaps do not change what reset restores.
    initialText_ = controller_->text();
    listen();
  }

  void didUpdateWidget(const TextFormField& old) override {
    // Only a switch to another non-null controller is followed; the form value is then resynced to
    // the new controller's text.
    if (old.props.controller != widget().props.controller && widget().props.controller) {
      controller_->removeListener(listener_);
      controller_ = widget().props.controller;
      listen();
      if (auto* f = fieldKey_.currentState()) f->setValue(controller_->text());
    }
  }

  // The controller is never reassigned to null, so this removes the listener from the controller
  // it was added to.
  void dispose() override { controller_->removeListener(listener_); }

  WidgetPtr build(BuildContext&) override {
    const TextFormField::Props& p = widget().props;
    return make<FormField<std::string>>({
        .key = fieldKey_,
        .initialValue = initialText_,
        .validator =
            p.validator
                ? std::function<std::optional<std::string>(const std::optional<std::string>&)>(
                      [this](const std::optional<std::string>& v) {
                        // Reads the validator from the current widget at call time, so an updated
                        // widget's validator is used; a missing value is passed as an empty
                        // string.
                        return widget().props.validator ? widget().props.validator(v.value_or(""))
                                                        : std::nullopt;
                      })
                : nullptr,
        .onSaved =
            [this](const std::optional<std::string>& v) {
              // Like the validator, onSaved is looked up on the current widget when the form
              // saves.
              if (widget().props.onSaved) widget().props.onSaved(v.value_or(""));
            },
        .onReset =
            [this](const std::optional<std::string>& v) { controller_->setText(v.value_or("")); },
        .builder = [this](FormFieldState<std::string>& field) { return buildField(field); },
        .autovalidateMode = p.autovalidateMode,
        .enabled = p.enabled,
    });
  }

 private:
  void listen() {
    // Text set by code (clear after sending, a restored draft) is what validation must see.
    listener_ = controller_->addListener(whenMounted([this] {
      auto* f = fieldKey_.currentState();
      // The comparison skips changes that typing already reported through didChange.
      if (f && f->value().value_or("") != controller_->text()) f->setValue(controller_->text());
    }));
  }

  WidgetPtr buildField(FormFieldState<std::string>& field) {
    const TextFormField::Props& p = widget().props;
    InputDecoration decoration = p.decoration;
    // A validation error replaces any error text the caller put in the decoration.
    if (field.errorText()) decoration.errorText = field.errorText();
    return make<TextField>({
        .controller = controller_,
        .focusNode = p.focusNode,
        .decoration = std::move(decoration),
        .style = p.style,
        .minLines = p.minLines,
        .maxLines = p.maxLines,
        .obscureText = p.obscureText,
        .readOnly = p.readOnly,
        .autofocus = p.autofocus,
        .enabled = p.enabled,
        .keyboardType = p.keyboardType,
        .textInputAction = p.textInputAction,
        .inputFormatters = p.inputFormatters,
        .maxLength = p.maxLength,
        .onChanged =
            [this, &field](const std::string& text) {
              // The form field is updated before the caller's callback, so a callback that reads
              // the form sees the new text.
              field.didChange(text);
              if (widget().props.onChanged) widget().props.onChanged(text);
            },
        .onSubmitted = p.onFieldSubmitted,
    });
  }

  std::shared_ptr<TextEditingController> controller_;
  std::string initialText_;
  int listener_ = 0;
  GlobalKey<FormFieldState<std::string>> fieldKey_;
};

}  // namespace

std::unique_ptr<StateBase> TextField::createState() const {
  return std::make_unique<TextFieldState>();
}

std::unique_ptr<StateBase> TextFormField::createState() const {
  return std::make_unique<TextFormFieldState>();
}

}  // namespace toolkit
