// Keys tell reconciliation which old element a new widget continues.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <variant>

namespace toolkit {

class Element;
class BuildContext;
class StateBase;

class Key {
 public:
  virtual ~Key() = default;
  // Equal keys of the same dynamic type continue the same element.
  virtual bool equals(const Key& other) const = 0;
  virtual size_t hash() const = 0;
  virtual std::string describe() const = 0;
};
using KeyPtr = std::shared_ptr<const Key>;

// Two widget keys match when both are absent, or both are present, of the same type and equal.
bool keysEqual(const KeyPtr& a, const KeyPtr& b);

// A key compared by value: a string or an integer.
class ValueKey final : public Key {
 public:
  using Value = std::variant<int64_t, std::string>;
  explicit ValueKey(Value v) : value_(std::move(v)) {}
  const Value& value() const { return value_; }
  bool equals(const Key& other) const override;
  size_t hash() const override;
  std::string describe() const override;

 private:
  Value value_{};
};
KeyPtr valueKey(std::string value);
KeyPtr valueKey(const char* value);
KeyPtr valueKey(int64_t value);
inline KeyPtr valueKey(int value) {
  return valueKey(int64_t(value));
}

// A key equal only to itself: a widget with a fresh UniqueKey always gets a new element.
class UniqueKey final : public Key {
 public:
  bool equals(const Key& other) const override { return &other == this; }
  size_t hash() const override { return std::hash<const void*>()(this); }
  std::string describe() const override { return "UniqueKey"; }
};
KeyPtr uniqueKey();

// The identity behind a GlobalKey: at most one mounted element holds it at a time, and it can
// be reached from anywhere (main thread only) while mounted.
class GlobalKeyIdentity final : public Key {
 public:
  bool equals(const Key& other) const override { return &other == this; }
  size_t hash() const override { return std::hash<const void*>()(this); }
  std::string describe() const override { return "GlobalKey"; }

  Element* element() const { return element_; }

 private:
  friend class Element;
  friend class BuildOwner;
  Element* element_ = nullptr;
};

// Untyped handle to a global key; copies share the identity.
class GlobalKeyBase {
 public:
  GlobalKeyBase() : id_(std::make_shared<GlobalKeyIdentity>()) {}
  // The key to put in a widget's props (`.key = myKey`).
  operator KeyPtr() const { return id_; }
  KeyPtr key() const { return id_; }
  // The context of the element holding the key, or null when none is mounted.
  BuildContext* currentContext() const;
  // The widget of that element, or null.
  const class Widget* currentWidget() const;
  bool operator==(const GlobalKeyBase& o) const { return id_ == o.id_; }

 protected:
  StateBase* currentStateBase() const;

 private:
  std::shared_ptr<GlobalKeyIdentity> id_{};
};

// A global key whose element is a stateful element with a state of type S (or derived);
// currentState() is null when unmounted or of another type.
template <class S>
class GlobalKey : public GlobalKeyBase {
 public:
  S* currentState() const { return dynamic_cast<S*>(currentStateBase()); }
};

}  // namespace toolkit
