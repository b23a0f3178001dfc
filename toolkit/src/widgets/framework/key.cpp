/*
 * Compares and describes widget keys and names widget types for diagnostics. Key equality needs
 * matching dynamic types before a key's own equals is asked. ValueKey wraps a string or int64_t
 * value, comparing, hashing and printing it. Global-key accessors return null when no element is
 * found.
 */
#include "toolkit/widgets/framework/key.h"

#include <cxxabi.h>

#include <cstdlib>

#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/framework/state.h"

namespace toolkit {

bool keysEqual(const KeyPtr& a, const KeyPtr& b) {
  // The same pointer, or two null keys, is equal.
  if (a == b) return true;
  if (!a || !b) return false;
  // The typeid check keeps keys of different concrete classes apart even if one class's equals
  // would accept the other.
  return typeid(*a) == typeid(*b) && a->equals(*b);
}

bool ValueKey::equals(const Key& other) const {
  const auto* o = dynamic_cast<const ValueKey*>(&other);
  return o && o->value_ == value_;
}

size_t ValueKey::hash() const {
  return std::hash<Value>()(value_);
}

std::string ValueKey::describe() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return "ValueKey('" + *s + "')";
  return "ValueKey(" + std::to_string(std::get<int64_t>(value_)) + ")";
}

KeyPtr valueKey(std::string value) {
  return std::make_shared<ValueKey>(std::move(value));
}
KeyPtr valueKey(const char* value) {
  return valueKey(std::string(value));
}
KeyPtr valueKey(int64_t value) {
  return std::make_shared<ValueKey>(value);
}
KeyPtr uniqueKey() {
  return std::make_shared<UniqueKey>();
}

BuildContext* GlobalKeyBase::currentContext() const {
  return id_->element();
}

const Widget* GlobalKeyBase::currentWidget() const {
  Element* e = id_->element();
  return e ? &e->widget() : nullptr;
}

StateBase* GlobalKeyBase::currentStateBase() const {
  Element* e = id_->element();
  return e ? e->state() : nullptr;
}

std::string Widget::typeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // Falls back to the mangled name when demangling fails; std::free on a null pointer does
  // nothing.
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  // Widgets are all in our namespace; the prefix only adds noise to diagnostics and finders.
  constexpr std::string_view ns = "toolkit::";
  // rfind from position 0 matches only a leading prefix, so "toolkit::Text" becomes "Text" while a
  // "toolkit::" later in a template argument is kept.
  if (name.rfind(ns, 0) == 0) name.erase(0, ns.size());
  return name;
}

}  // namespace toolkit
