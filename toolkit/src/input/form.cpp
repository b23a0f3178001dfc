#include "toolkit/input/form.h"

namespace toolkit {

std::unique_ptr<StateBase> Form::createState() const {
  return std::make_unique<FormState>();
}

FormState* Form::maybeOf(BuildContext& context) {
  return context.findAncestorStateOfType<FormState>();
}

bool FormState::validate() {
  bool valid = true;
  // A copy: a validator's rebuild may not add or remove fields under us, but be safe.
  const std::vector<FormFieldStateBase*> fields = fields_;
  for (FormFieldStateBase* f : fields)
    valid = f->validate() && valid;
  return valid;
}

void FormState::save() {
  const std::vector<FormFieldStateBase*> fields = fields_;
  for (FormFieldStateBase* f : fields)
    f->save();
}

void FormState::reset() {
  const std::vector<FormFieldStateBase*> fields = fields_;
  for (FormFieldStateBase* f : fields)
    f->reset();
}

void FormState::dispose() {
  for (FormFieldStateBase* f : fields_)
    f->form_ = nullptr;
  fields_.clear();
}

WidgetPtr FormState::build(BuildContext&) {
  return std::make_shared<FormScope>(generation_, widget().props.child);
}

void FormState::registerField(FormFieldStateBase& field) {
  if (std::find(fields_.begin(), fields_.end(), &field) == fields_.end()) {
    fields_.push_back(&field);
  }
  field.form_ = this;
}

void FormState::unregisterField(FormFieldStateBase& field) {
  fields_.erase(std::remove(fields_.begin(), fields_.end(), &field), fields_.end());
  field.form_ = nullptr;
}

void FormState::fieldDidChange() {
  if (widget().props.onChanged) widget().props.onChanged();
  // Fields of an auto-validating form re-check each other (a confirmation field follows its
  // partner).
  if (widget().props.autovalidateMode != AutovalidateMode::disabled) {
    ++generation_;
    setState();
  }
}

}  // namespace toolkit
