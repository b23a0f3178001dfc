/*
 * Connects widgets that own render objects to the element tree. Each element creates its render
 * object on mount, refreshes it from the widget on update or rebuild, and detaches it on unmount.
 * Attaching climbs to the nearest ancestor render-object element, lets any parent-data elements in
 * between configure the new object, then asks that ancestor to insert it at this element's slot.
 * Single-child elements place their child's box in a RenderProxyBox. Multi-child elements
 * reconcile their element list while per-child inserts are suppressed, then hand the box the whole
 * ordered list at once.
 */
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

std::unique_ptr<Element> LeafRenderObjectWidget::createElement() const {
  return std::make_unique<LeafRenderObjectElement>();
}
std::unique_ptr<Element> SingleChildRenderObjectWidget::createElement() const {
  return std::make_unique<SingleChildRenderObjectElement>();
}
std::unique_ptr<Element> MultiChildRenderObjectWidget::createElement() const {
  return std::make_unique<MultiChildRenderObjectElement>();
}
std::unique_ptr<Element> ParentDataWidget::createElement() const {
  return std::make_unique<ParentDataElement>();
}

RenderObjectElement::~RenderObjectElement() = default;

void RenderObjectElement::mount(Element* parent, int slot) {
  Element::mount(parent, slot);
  // The render object must exist before attachRenderObject, which dereferences it and hands it to
  // the ancestor.
  renderObject_ = roWidget().createRenderObject(*this);
  attachRenderObject();
  dirty_ = false;
}

void RenderObjectElement::update(const WidgetPtr& newWidget) {
  Element::update(newWidget);
  // Update reuses the existing render object and only pushes the widget's settings into it;
  // nothing is reattached.
  roWidget().updateRenderObject(*this, *renderObject_);
  dirty_ = false;
}

void RenderObjectElement::performRebuild() {
  // A rebuild keeps the same render object and reapplies the widget's settings to it.
  roWidget().updateRenderObject(*this, *renderObject_);
  dirty_ = false;
}

void RenderObjectElement::unmount() {
  // Detaches while ancestorRenderObjectElement_ still points at the ancestor that holds our render
  // object.
  detachRenderObject();
  Element::unmount();
}

void RenderObjectElement::updateSlot(int slot) {
  // Only records the slot; the render object is not moved in its parent here.
  slot_ = slot;
}

void RenderObjectElement::attachRenderObject() {
  Element* p = parent_;
  // Climbs past elements that are not render-object elements until it reaches one or runs out of
  // ancestors.
  while (p && !p->isRenderObjectElement())
    p = p->parent();
  ancestorRenderObjectElement_ = static_cast<RenderObjectElement*>(p);
  // With no such ancestor, the render object stays unattached and no parent data is applied to it.
  if (!ancestorRenderObjectElement_) return;
  // Parent data widgets between us and the parent render object configure our box.
  for (Element* q = parent_; q != p; q = q->parent()) {
    if (q->isParentDataElement()) static_cast<ParentDataElement*>(q)->applyTo(*renderObject_);
  }
  ancestorRenderObjectElement_->insertRenderObjectChild(*renderObject_, slot_);
}

void RenderObjectElement::detachRenderObject() {
  // Either pointer can be null, e.g. when no ancestor was found at attach time, and then there is
  // nothing to remove.
  if (ancestorRenderObjectElement_ && renderObject_) {
    ancestorRenderObjectElement_->removeRenderObjectChild(*renderObject_);
  }
  ancestorRenderObjectElement_ = nullptr;
}

// ---- single child ---------------------------------------------------------------------------

const WidgetPtr& SingleChildRenderObjectElement::childWidget() const {
  return static_cast<const SingleChildRenderObjectWidget&>(*widget_).child();
}

void SingleChildRenderObjectElement::mount(Element* parent, int slot) {
  RenderObjectElement::mount(parent, slot);
  // The child is reconciled after this element's render object is mounted, so the child's attach
  // finds a box to insert into.
  updateChild(child_, childWidget(), 0);
}

void SingleChildRenderObjectElement::update(const WidgetPtr& newWidget) {
  RenderObjectElement::update(newWidget);
  updateChild(child_, childWidget(), 0);
}

void SingleChildRenderObjectElement::unmount() {
  // The child unmounts first, so it removes its render object from our box while that box is still
  // attached.
  if (child_) unmountChild(std::move(child_));
  RenderObjectElement::unmount();
}

void SingleChildRenderObjectElement::visitChildren(FunctionRef<void(Element&)> visitor) const {
  if (child_) visitor(*child_);
}

void SingleChildRenderObjectElement::insertRenderObjectChild(RenderObject& child, int) {
  // The slot is ignored: a proxy box holds at most one child, and a new one replaces the old.
  static_cast<RenderProxyBox&>(*renderObject()).setChild(&static_cast<RenderBox&>(child));
}

void SingleChildRenderObjectElement::removeRenderObjectChild(RenderObject& child) {
  auto& self = static_cast<RenderProxyBox&>(*renderObject());
  // Clears only if the box still holds this child, so removing a stale child does not drop a newer
  // one.
  if (self.child() == &child) self.setChild(nullptr);
}

// ---- multiple children ----------------------------------------------------------------------

void MultiChildRenderObjectElement::mount(Element* parent, int slot) {
  RenderObjectElement::mount(parent, slot);
  const WidgetList& widgets = static_cast<const MultiChildRenderObjectWidget&>(*widget_).children();
  // While the flag is set, insertRenderObjectChild returns at once; syncRenderChildren then sets
  // the full order in a single call.
  updatingChildren_ = true;
  children_ = updateChildren({}, widgets);
  updatingChildren_ = false;
  syncRenderChildren();
}

void MultiChildRenderObjectElement::update(const WidgetPtr& newWidget) {
  RenderObjectElement::update(newWidget);
  const WidgetList& widgets = static_cast<const MultiChildRenderObjectWidget&>(*widget_).children();
  updatingChildren_ = true;
  // The old children are moved in so updateChildren can reuse or unmount them.
  children_ = updateChildren(std::move(children_), widgets);
  updatingChildren_ = false;
  syncRenderChildren();
}

void MultiChildRenderObjectElement::unmount() {
  for (auto& c : children_)
    unmountChild(std::move(c));
  children_.clear();
  RenderObjectElement::unmount();
}

void MultiChildRenderObjectElement::visitChildren(FunctionRef<void(Element&)> visitor) const {
  for (const auto& c : children_)
    visitor(*c);
}

void MultiChildRenderObjectElement::insertRenderObjectChild(RenderObject& child, int slot) {
  // While reconciling, the order is settled by syncRenderChildren afterwards.
  if (updatingChildren_) return;
  // A descendant replaced its render object: it goes after the render objects of the
  // element children before it (an element child may have none).
  size_t index = 0;
  // Example: for slot 3, where children 0 and 2 have render objects below them and child 1 has
  // none, index ends at 2. The loop also stops at the end of children_.
  for (int i = 0; i < slot && i < int(children_.size()); ++i) {
    if (children_[i] && children_[i]->renderObjectBelow()) ++index;
  }
  static_cast<RenderMultiChildBox&>(*renderObject())
      .insertChild(static_cast<RenderBox&>(child), index);
}

void MultiChildRenderObjectElement::removeRenderObjectChild(RenderObject& child) {
  static_cast<RenderMultiChildBox&>(*renderObject()).removeChild(static_cast<RenderBox&>(child));
}

void MultiChildRenderObjectElement::syncRenderChildren() {
  std::vector<RenderBox*> boxes;
  boxes.reserve(children_.size());
  for (const auto& c : children_) {
    // Children without a render object below them are left out, so box order follows element order
    // with gaps closed.
    if (auto* ro = c->renderObjectBelow()) boxes.push_back(static_cast<RenderBox*>(ro));
  }
  static_cast<RenderMultiChildBox&>(*renderObject()).setChildren(std::move(boxes));
}

// ---- parent data ----------------------------------------------------------------------------

void ParentDataElement::updated(const Widget& oldWidget) {
  (void)oldWidget;
  // Reapplies this widget's parent data to the render object below whenever the widget changes.
  if (RenderObject* ro = renderObjectBelow()) applyTo(*ro);
}

}  // namespace toolkit
