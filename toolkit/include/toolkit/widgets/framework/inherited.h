// Inherited widgets: data scoped to a subtree that descendants depend on; when it changes,
// only the dependents rebuild.
#pragma once

#include <vector>

#include "toolkit/widgets/framework/element.h"

namespace toolkit {

class InheritedWidget : public ProxyWidget {
 public:
  using ProxyWidget::ProxyWidget;
  // Whether dependents must rebuild when this widget replaces `oldWidget` (same type).
  virtual bool updateShouldNotify(const InheritedWidget& oldWidget) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

class InheritedElement final : public ProxyElement {
 public:
  bool isInheritedElement() const override { return true; }
  void unmount() override;
  void addDependent(Element* e);
  void removeDependent(Element* e);
  const std::vector<Element*>& dependents() const { return dependents_; }

 protected:
  void updated(const Widget& oldWidget) override;

 private:
  std::vector<Element*> dependents_{};
};

// Lets a subtree keep its identity: the child gets the key, for lists of unkeyed widgets.
class KeyedSubtree final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr child{};
  };
  explicit KeyedSubtree(Props p) : StatelessWidget(p.key), child_(std::move(p.child)) {}
  WidgetPtr build(BuildContext&) const override { return child_; }

 private:
  WidgetPtr child_{};
};

}  // namespace toolkit
