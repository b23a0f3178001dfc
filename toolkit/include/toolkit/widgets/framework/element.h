// Elements: the long-lived tree that holds widgets, states and render objects, and the
// BuildContext that build methods see. Main thread only.
#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "toolkit/widgets/framework/function_ref.h"
#include "toolkit/widgets/framework/widget.h"

namespace toolkit {

class Element;
class BuildOwner;
class RenderObject;
class RenderBox;
class StateBase;
class InheritedElement;
class InheritedWidget;
class RenderObjectElement;

// What a build method may ask of its place in the tree. It is the element itself; keep it only
// while the state or widget it was given to is mounted.
class BuildContext {
 public:
  const Widget& widget() const;
  const WidgetPtr& widgetPtr() const;
  bool mounted() const;
  BuildOwner* owner() const;

  // The nearest ancestor inherited widget of exactly type T, registering this element as its
  // dependent so it rebuilds when that widget notifies. Null when there is none.
  template <class T>
  const T* dependOnInherited() {
    return static_cast<const T*>(dependOnInheritedOfType(typeid(T)));
  }
  // The same lookup without a dependency (no rebuild on change).
  template <class T>
  const T* getInherited() const {
    return static_cast<const T*>(findInheritedOfType(typeid(T)));
  }
  // The state of the nearest ancestor stateful element whose state is an S (or derived).
  template <class S>
  S* findAncestorStateOfType() const {
    S* found = nullptr;
    visitAncestors([&](Element& e) {
      found = dynamic_cast<S*>(stateOf(e));
      return found == nullptr;
    });
    return found;
  }
  // The nearest ancestor widget of exactly type W.
  template <class W>
  const W* findAncestorWidgetOfType() const {
    const W* found = nullptr;
    visitAncestors([&](Element& e) {
      const Widget& w = widgetOf(e);
      if (typeid(w) == typeid(W)) found = static_cast<const W*>(&w);
      return found == nullptr;
    });
    return found;
  }
  // The nearest render box at or below this element (after layout it has a size); null if none.
  RenderBox* findRenderObject() const;
  // Walks the ancestors, nearest first, while the visitor returns true.
  void visitAncestors(FunctionRef<bool(Element&)> visitor) const;

 protected:
  BuildContext() = default;
  ~BuildContext() = default;

 private:
  const InheritedWidget* dependOnInheritedOfType(const std::type_info& type);
  const InheritedWidget* findInheritedOfType(const std::type_info& type) const;
  static StateBase* stateOf(Element& e);
  static const Widget& widgetOf(Element& e);
};

class Element : public BuildContext {
 public:
  Element() = default;
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  Element* parent() const { return parent_; }
  int depth() const { return depth_; }
  int slot() const { return slot_; }
  bool isActive() const { return lifecycle_ == Lifecycle::active; }
  bool isDirty() const { return dirty_; }
  // The state of a stateful element, else null.
  virtual StateBase* state() const { return nullptr; }
  // Direct children, in order.
  virtual void visitChildren(FunctionRef<void(Element&)> visitor) const = 0;
  // The render object of this element or of its nearest descendant that has one.
  virtual RenderObject* renderObjectBelow() const;

  // Schedules a rebuild of this element in the next build phase.
  void markNeedsBuild();
  // Rebuilds now if dirty and mounted.
  void rebuild();

  // --- framework protocol (not for app code) ---
  virtual void mount(Element* parent, int slot);
  virtual void update(const WidgetPtr& newWidget);
  // Unmounts the children first, then this element; states are disposed.
  virtual void unmount();
  // An inherited widget this element depends on changed.
  virtual void didChangeDependencies();
  // The position among the parent's children changed (multi-child parents).
  virtual void updateSlot(int slot);
  void setOwnerForRoot(BuildOwner* owner) { owner_ = owner; }
  void setInitialWidget(WidgetPtr widget) { widget_ = std::move(widget); }
  virtual bool isInheritedElement() const { return false; }
  virtual bool isRenderObjectElement() const { return false; }
  virtual bool isParentDataElement() const { return false; }

 protected:
  friend class BuildContext;
  friend class BuildOwner;
  friend class InheritedElement;

  virtual void performRebuild() { dirty_ = false; }
  // Reconciles one child slot: keeps an identical widget's element untouched, updates a
  // compatible one, or replaces it (dropping its subtree and states).
  void updateChild(std::unique_ptr<Element>& child, const WidgetPtr& newWidget, int slot);
  // Reconciles a list of children by type and key; returns the new list.
  std::vector<std::unique_ptr<Element>> updateChildren(std::vector<std::unique_ptr<Element>> old,
                                                       const WidgetList& newWidgets);
  std::unique_ptr<Element> inflateWidget(const WidgetPtr& widget, int slot);
  static void unmountChild(std::unique_ptr<Element> child);

  enum class Lifecycle { initial, active, defunct };

  WidgetPtr widget_{};
  Element* parent_ = nullptr;
  BuildOwner* owner_ = nullptr;
  InheritedElement* inheritedAncestor_ = nullptr;  // nearest above this element
  std::vector<InheritedElement*> dependencies_{};
  int depth_ = 0;
  int slot_ = 0;
  Lifecycle lifecycle_ = Lifecycle::initial;
  bool dirty_ = true;
  bool inDirtyList_ = false;
};

// Builds one child from a build method.
class ComponentElement : public Element {
 public:
  void mount(Element* parent, int slot) override;
  void unmount() override;
  void visitChildren(FunctionRef<void(Element&)> visitor) const override;
  void updateSlot(int slot) override;
  Element* child() const { return child_.get(); }

 protected:
  virtual WidgetPtr build() = 0;
  void performRebuild() override;
  std::unique_ptr<Element> child_{};
};

// Widgets whose whole job is describing other widgets.
class StatelessWidget : public Widget {
 public:
  using Widget::Widget;
  virtual WidgetPtr build(BuildContext& context) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

class StatelessElement final : public ComponentElement {
 public:
  void update(const WidgetPtr& newWidget) override;

 protected:
  WidgetPtr build() override;
};

// A widget shown by a child widget, with behaviour on top (inherited data, parent data).
class ProxyWidget : public Widget {
 public:
  ProxyWidget(KeyPtr key, WidgetPtr child) : Widget(std::move(key)), child_(std::move(child)) {}
  const WidgetPtr& child() const { return child_; }

 private:
  WidgetPtr child_{};
};

class ProxyElement : public ComponentElement {
 public:
  void update(const WidgetPtr& newWidget) override;

 protected:
  WidgetPtr build() override;
  // Called after the widget changed, before the child is rebuilt.
  virtual void updated(const Widget& oldWidget) { (void)oldWidget; }
};

}  // namespace toolkit
