// Widgets that own a render object, and widgets that give their child's render object
// parent data (flex factors, stack positions).
#pragma once

#include <memory>
#include <vector>

#include "toolkit/widgets/framework/element.h"

namespace toolkit {

class RenderObjectWidget : public Widget {
 public:
  using Widget::Widget;
  virtual std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const = 0;
  // Copies this widget's configuration into an existing render object (made by a widget of the
  // same type). Setters mark layout or paint only when a value changed.
  virtual void updateRenderObject(BuildContext& context, RenderObject& renderObject) const {
    (void)context;
    (void)renderObject;
  }
};

class LeafRenderObjectWidget : public RenderObjectWidget {
 public:
  using RenderObjectWidget::RenderObjectWidget;
  std::unique_ptr<Element> createElement() const override;
};

class SingleChildRenderObjectWidget : public RenderObjectWidget {
 public:
  SingleChildRenderObjectWidget(KeyPtr key, WidgetPtr child)
      : RenderObjectWidget(std::move(key)), child_(std::move(child)) {}
  const WidgetPtr& child() const { return child_; }
  std::unique_ptr<Element> createElement() const override;

 private:
  WidgetPtr child_{};
};

class MultiChildRenderObjectWidget : public RenderObjectWidget {
 public:
  MultiChildRenderObjectWidget(KeyPtr key, WidgetList children)
      : RenderObjectWidget(std::move(key)), children_(std::move(children)) {}
  const WidgetList& children() const { return children_; }
  std::unique_ptr<Element> createElement() const override;

 private:
  WidgetList children_{};
};

class RenderObjectElement : public Element {
 public:
  ~RenderObjectElement() override;
  bool isRenderObjectElement() const override { return true; }
  RenderObject* renderObject() const { return renderObject_.get(); }
  RenderObject* renderObjectBelow() const override { return renderObject_.get(); }
  void mount(Element* parent, int slot) override;
  void update(const WidgetPtr& newWidget) override;
  void unmount() override;
  void updateSlot(int slot) override;

  // A descendant render object element attaches its render object here.
  virtual void insertRenderObjectChild(RenderObject& child, int slot) = 0;
  virtual void removeRenderObjectChild(RenderObject& child) = 0;

 protected:
  void performRebuild() override;
  const RenderObjectWidget& roWidget() const {
    return static_cast<const RenderObjectWidget&>(*widget_);
  }

 private:
  void attachRenderObject();
  void detachRenderObject();

  std::unique_ptr<RenderObject> renderObject_{};
  RenderObjectElement* ancestorRenderObjectElement_ = nullptr;
};

class LeafRenderObjectElement final : public RenderObjectElement {
 public:
  void visitChildren(FunctionRef<void(Element&)>) const override {}
  void insertRenderObjectChild(RenderObject&, int) override {}
  void removeRenderObjectChild(RenderObject&) override {}
};

class SingleChildRenderObjectElement : public RenderObjectElement {
 public:
  void mount(Element* parent, int slot) override;
  void update(const WidgetPtr& newWidget) override;
  void unmount() override;
  void visitChildren(FunctionRef<void(Element&)> visitor) const override;
  void insertRenderObjectChild(RenderObject& child, int slot) override;
  void removeRenderObjectChild(RenderObject& child) override;

 protected:
  virtual const WidgetPtr& childWidget() const;
  std::unique_ptr<Element> child_{};
};

class MultiChildRenderObjectElement final : public RenderObjectElement {
 public:
  void mount(Element* parent, int slot) override;
  void update(const WidgetPtr& newWidget) override;
  void unmount() override;
  void visitChildren(FunctionRef<void(Element&)> visitor) const override;
  void insertRenderObjectChild(RenderObject& child, int slot) override;
  void removeRenderObjectChild(RenderObject& child) override;

 private:
  // Makes the render object's child list follow the element children, in order.
  void syncRenderChildren();

  std::vector<std::unique_ptr<Element>> children_{};
  bool updatingChildren_ = false;
};

// Gives the nearest descendant render object data its parent reads in layout.
class ParentDataWidget : public ProxyWidget {
 public:
  using ProxyWidget::ProxyWidget;
  // Writes the data; marks the parent for layout when something changed.
  virtual void applyParentData(RenderObject& renderObject) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

class ParentDataElement final : public ProxyElement {
 public:
  bool isParentDataElement() const override { return true; }
  void applyTo(RenderObject& renderObject) const {
    static_cast<const ParentDataWidget&>(*widget_).applyParentData(renderObject);
  }

 protected:
  void updated(const Widget& oldWidget) override;
};

}  // namespace toolkit
