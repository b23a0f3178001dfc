// Forms: a Form groups the form fields below it so that one call validates (showing each
// field's error text), saves or resets them all. Reach the form through a GlobalKey<FormState>
// or Form::maybeOf. FormField<T> is the building block of fields (text, drop-down, ...).
// Main thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

enum class AutovalidateMode {
  disabled,           // only Form::validate() / a field's validate() shows errors
  always,             // every build validates
  onUserInteraction,  // validates after the user first changed the field
};

class FormState;

// What a form sees of each of its fields.
class FormFieldStateBase {
 public:
  virtual ~FormFieldStateBase() = default;
  // Runs the validator and shows its error (or clears it); true when valid.
  virtual bool validate() = 0;
  // Hands the current value to onSaved.
  virtual void save() = 0;
  // Back to the initial value, without an error.
  virtual void reset() = 0;

 protected:
  friend class FormState;
  FormState* form_ = nullptr;
};

class Form final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};  // a GlobalKey<FormState> to call validate / save / reset
    AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
    // After any field of the form changed by the user.
    std::function<void()> onChanged{};
    WidgetPtr child{};
  };
  explicit Form(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;

  // The state of the nearest enclosing form; null when there is none.
  static FormState* maybeOf(BuildContext& context);
};

class FormState final : public State<Form> {
 public:
  // Validates every field (all of them, so that every error shows); true when all are valid.
  bool validate();
  void save();
  void reset();

  void dispose() override;
  WidgetPtr build(BuildContext& context) override;

  // Used by fields as they mount, change and leave.
  void registerField(FormFieldStateBase& field);
  void unregisterField(FormFieldStateBase& field);
  void fieldDidChange();
  AutovalidateMode autovalidateMode() const { return widget().props.autovalidateMode; }

 private:
  std::vector<FormFieldStateBase*> fields_{};
  int generation_ = 0;
};

// Placed by FormState over its child; fields depend on it so that an auto-validating form
// re-validates all its fields when any of them changed.
class FormScope final : public InheritedWidget {
 public:
  FormScope(int generation, WidgetPtr child)
      : InheritedWidget(nullptr, std::move(child)), generation(generation) {}
  const int generation;
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return static_cast<const FormScope&>(old).generation != generation;
  }
};

template <class T>
class FormFieldState;

// A field of a form holding a value of type T (absent until set) and its error text.
template <class T>
class FormField final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<T> initialValue{};
    // The error text for a value, or nullopt when it is valid.
    std::function<std::optional<std::string>(const std::optional<T>&)> validator{};
    std::function<void(const std::optional<T>&)> onSaved{};
    // After reset() put the initial value back (a text field copies it into its controller).
    std::function<void(const std::optional<T>&)> onReset{};
    // Builds the field from its state (value, error text, didChange).
    std::function<WidgetPtr(FormFieldState<T>&)> builder{};
    AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
    bool enabled = true;
  };
  explicit FormField(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override {
    return std::make_unique<FormFieldState<T>>();
  }
};

template <class T>
class FormFieldState final : public State<FormField<T>>, public FormFieldStateBase {
 public:
  const std::optional<T>& value() const { return value_; }
  const std::optional<std::string>& errorText() const { return error_; }
  bool hasError() const { return error_.has_value(); }
  bool isValid() const {
    return !this->widget().props.validator || !this->widget().props.validator(value_);
  }

  // The user changed the value: rebuild, tell the form, validate when auto-validating.
  void didChange(std::optional<T> value) {
    value_ = std::move(value);
    interacted_ = true;
    this->setState();
    if (form_) form_->fieldDidChange();
  }
  // The value changed without the user (a controller set by code): no interaction recorded.
  void setValue(std::optional<T> value) {
    value_ = std::move(value);
    this->setState();
  }

  bool validate() override {
    error_ = this->widget().props.validator ? this->widget().props.validator(value_) : std::nullopt;
    this->setState();
    return !error_.has_value();
  }
  void save() override {
    if (this->widget().props.onSaved) this->widget().props.onSaved(value_);
  }
  void reset() override {
    value_ = this->widget().props.initialValue;
    error_.reset();
    interacted_ = false;
    this->setState();
    if (this->widget().props.onReset) this->widget().props.onReset(value_);
  }

  void initState() override {
    value_ = this->widget().props.initialValue;
    if (FormState* f = this->context().template findAncestorStateOfType<FormState>()) {
      f->registerField(*this);
    }
  }
  void dispose() override {
    if (form_) form_->unregisterField(*this);
  }
  WidgetPtr build(BuildContext& context) override {
    context.dependOnInherited<FormScope>();
    if (shouldAutovalidate()) {
      error_ =
          this->widget().props.validator ? this->widget().props.validator(value_) : std::nullopt;
    }
    return this->widget().props.builder(*this);
  }

 private:
  bool shouldAutovalidate() const {
    if (!this->widget().props.enabled) return false;
    AutovalidateMode mode = this->widget().props.autovalidateMode;
    if (mode == AutovalidateMode::disabled && form_) mode = form_->autovalidateMode();
    return mode == AutovalidateMode::always ||
           (mode == AutovalidateMode::onUserInteraction && interacted_);
  }

  std::optional<T> value_{};
  std::optional<std::string> error_{};
  bool interacted_ = false;
};

}  // namespace toolkit
