// Widgets: immutable, shared descriptions of part of the UI. Elements hold them.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "toolkit/widgets/framework/key.h"

namespace toolkit {

class Element;

class Widget {
 public:
  explicit Widget(KeyPtr key = nullptr) : key_(std::move(key)) {}
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  const KeyPtr& key() const { return key_; }
  // A fresh element for this widget; the framework gives it the widget and mounts it.
  virtual std::unique_ptr<Element> createElement() const = 0;
  // The widget's type name for diagnostics and finders.
  std::string typeName() const;

 private:
  KeyPtr key_{};
};

using WidgetPtr = std::shared_ptr<const Widget>;
using WidgetList = std::vector<WidgetPtr>;

// True when an element holding `oldWidget` can be updated to `newWidget` in place.
inline bool canUpdate(const Widget& oldWidget, const Widget& newWidget) {
  return typeid(oldWidget) == typeid(newWidget) && keysEqual(oldWidget.key(), newWidget.key());
}

// Creates a widget from its props: make<Padding>({.padding = ..., .child = ...}).
template <class W>
requires requires {
  typename W::Props;
}
std::shared_ptr<const W> make(typename W::Props props) {
  return std::make_shared<const W>(std::move(props));
}
// Creates a widget from constructor arguments (for widgets without props, or custom ones).
template <class W, class... Args>
requires(!requires { typename W::Props; } ||
         sizeof...(Args) == 0) std::shared_ptr<const W> make(Args&&... args) {
  return std::make_shared<const W>(std::forward<Args>(args)...);
}

}  // namespace toolkit
