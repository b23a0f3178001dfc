/*
 * Elements form the live tree behind widgets. Mounting takes the depth, owner and nearest
 * inherited ancestor from the parent and records the widget's global key. updateChild and
 * updateChildren reconcile new widgets against existing children: an element is kept when
 * canUpdate holds, and otherwise it is unmounted and a new one inflated. Component elements build
 * their single child in performRebuild and replace a failed build with an error widget. Stateful
 * elements drive their State through initState, didChangeDependencies, didUpdateWidgetBase and
 * dispose. Inherited elements keep the dependents registered by dependOnInheritedOfType and notify
 * them when updateShouldNotify holds. BuildContext methods cast the context to its Element.
 */
#include "toolkit/widgets/framework/element.h"

#include <algorithm>
#include <unordered_map>

#include "toolkit/widgets/framework/build_owner.h"
#include "toolkit/widgets/framework/error_widget.h"
#include "toolkit/widgets/framework/errors.h"
#include "toolkit/widgets/framework/inherited.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

// ---- BuildContext ---------------------------------------------------------------------------

const Widget& BuildContext::widget() const {
  // Every BuildContext here is an Element, which is what makes these static_casts valid.
  return *static_cast<const Element*>(this)->widget_;
}

const WidgetPtr& BuildContext::widgetPtr() const {
  return static_cast<const Element*>(this)->widget_;
}

bool BuildContext::mounted() const {
  return static_cast<const Element*>(this)->isActive();
}

BuildOwner* BuildContext::owner() const {
  return static_cast<const Element*>(this)->owner_;
}

const InheritedWidget* BuildContext::findInheritedOfType(const std::type_info& type) const {
  const Element& self = static_cast<const Element&>(*this);
  // Walks only the chain of inherited ancestors, and registers no dependency, so the caller is not
  // rebuilt when the value changes.
  for (Element* e = self.inheritedAncestor_; e; e = e->inheritedAncestor_) {
    if (typeid(*e->widget_) == type) return static_cast<const InheritedWidget*>(e->widget_.get());
  }
  return nullptr;
}

// typeid must match exactly, so a subclass of the requested widget type is skipped. The link is
// recorded once on both sides and undone in unmount.
const InheritedWidget* BuildContext::dependOnInheritedOfType(const std::type_info& type) {
  Element& self = static_cast<Element&>(*this);
  for (InheritedElement* e = self.inheritedAncestor_; e;
       e = static_cast<Element*>(e)->inheritedAncestor_) {
    Element& base = *e;
    if (typeid(*base.widget_) != type) continue;
    auto& deps = self.dependencies_;
    if (std::find(deps.begin(), deps.end(), e) == deps.end()) {
      deps.push_back(e);
      e->addDependent(&self);
    }
    return static_cast<const InheritedWidget*>(base.widget_.get());
  }
  return nullptr;
}

StateBase* BuildContext::stateOf(Element& e) {
  return e.state();
}
const Widget& BuildContext::widgetOf(Element& e) {
  return *e.widget_;
}

void BuildContext::visitAncestors(FunctionRef<bool(Element&)> visitor) const {
  for (Element* p = static_cast<const Element*>(this)->parent_; p; p = p->parent_) {
    if (!visitor(*p)) return;
  }
}

RenderBox* BuildContext::findRenderObject() const {
  // Returns null if the first render object below is not a RenderBox.
  return dynamic_cast<RenderBox*>(static_cast<const Element*>(this)->renderObjectBelow());
}

// ---- Element --------------------------------------------------------------------------------

Element::~Element() = default;

// Depth-first search: the first child subtree that has a render object wins.
RenderObject* Element::renderObjectBelow() const {
  RenderObject* found = nullptr;
  visitChildren([&](Element& child) {
    if (!found) found = child.renderObjectBelow();
  });
  return found;
}

void Element::markNeedsBuild() {
  // No-op when unmounted or already dirty. Without an owner, the element stays marked but is never
  // queued.
  if (!isActive() || dirty_) return;
  dirty_ = true;
  if (owner_) owner_->scheduleBuildFor(*this);
}

void Element::rebuild() {
  // A stale or cleaned queue entry therefore builds nothing.
  if (!isActive() || !dirty_) return;
  performRebuild();
}

static GlobalKeyIdentity* globalKeyOf(const Widget& w) {
  if (!w.key()) return nullptr;
  // Only keys that are GlobalKeyIdentity objects take part in key tracking.
  return const_cast<GlobalKeyIdentity*>(dynamic_cast<const GlobalKeyIdentity*>(w.key().get()));
}

void Element::mount(Element* parent, int slot) {
  parent_ = parent;
  slot_ = slot;
  lifecycle_ = Lifecycle::active;
  // A root has no parent and keeps the depth and owner it was given before mount.
  if (parent) {
    depth_ = parent->depth_ + 1;
    owner_ = parent->owner_;
    inheritedAncestor_ = parent->isInheritedElement() ? static_cast<InheritedElement*>(parent)
                                                      : parent->inheritedAncestor_;
  }
  if (GlobalKeyIdentity* key = globalKeyOf(*widget_)) {
    // The newer mount takes the key. The older holder is noted so finalizeTree can report it if
    // both stay mounted.
    if (key->element_ && key->element_ != this && owner_) {
      owner_->noteGlobalKeyConflict(key, key->element_);
    }
    key->element_ = this;
  }
}

void Element::update(const WidgetPtr& newWidget) {
  // The base only swaps the widget; subclasses decide whether to rebuild.
  widget_ = newWidget;
}

void Element::unmount() {
  if (GlobalKeyIdentity* key = globalKeyOf(*widget_)) {
    // Cleared only if still held by this element, so unmounting the older of two holders keeps the
    // newer one's claim.
    if (key->element_ == this) key->element_ = nullptr;
  }
  if (owner_) {
    owner_->forgetGlobalKeyConflict(this);
    if (inDirtyList_) owner_->removeFromDirtyList(*this);
  }
  // Inherited ancestors forget this element, so they never notify it after unmount.
  for (InheritedElement* dep : dependencies_)
    dep->removeDependent(this);
  dependencies_.clear();
  lifecycle_ = Lifecycle::defunct;
}

void Element::didChangeDependencies() {
  markNeedsBuild();
}

void Element::updateSlot(int slot) {
  slot_ = slot;
}

std::unique_ptr<Element> Element::inflateWidget(const WidgetPtr& widget, int slot) {
  std::unique_ptr<Element> e = widget->createElement();
  // widget_ is set before mount because mount reads it.
  e->widget_ = widget;
  try {
    e->mount(this, slot);
  } catch (...) {
    // Leave no half-attached render objects behind the failed subtree.
    if (e->isActive()) e->unmount();
    throw;
  }
  return e;
}

void Element::unmountChild(std::unique_ptr<Element> child) {
  if (child && child->isActive()) child->unmount();
}

// Four outcomes: a null widget removes the child; the identical widget object keeps the whole
// subtree; an updatable widget updates in place; anything else replaces the child.
void Element::updateChild(std::unique_ptr<Element>& child, const WidgetPtr& newWidget, int slot) {
  if (!newWidget) {
    if (child) unmountChild(std::move(child));
    return;
  }
  if (child) {
    if (child->widget_ == newWidget) {
      // The same widget object: nothing about it can have changed, so its subtree is kept.
      if (child->slot_ != slot) child->updateSlot(slot);
      return;
    }
    if (canUpdate(*child->widget_, *newWidget)) {
      if (child->slot_ != slot) child->updateSlot(slot);
      child->update(newWidget);
      return;
    }
    unmountChild(std::move(child));
  }
  child = inflateWidget(newWidget, slot);
}

namespace {
struct KeyHash {
  // The key's dynamic type is mixed into the hash, so equal values of different key types usually
  // fall into different buckets.
  size_t operator()(const KeyPtr& k) const { return k->hash() ^ typeid(*k).hash_code(); }
};
struct KeyEq {
  bool operator()(const KeyPtr& a, const KeyPtr& b) const { return keysEqual(a, b); }
};
}  // namespace

// Matches the top run, then finds the bottom run, then pairs the middle by key, then updates the
// bottom run. For old [A,B,C] and new [A,X,C], where B and X cannot update each other, A and C are
// kept, B is unmounted and X is inflated.
std::vector<std::unique_ptr<Element>> Element::updateChildren(
    std::vector<std::unique_ptr<Element>> old, const WidgetList& newWidgets) {
  std::vector<std::unique_ptr<Element>> result(newWidgets.size());
  int newTop = 0, oldTop = 0;
  int newBottom = int(newWidgets.size()) - 1, oldBottom = int(old.size()) - 1;

  // Matching runs at the top and bottom are the common case (appends, edits in place).
  while (oldTop <= oldBottom && newTop <= newBottom) {
    const WidgetPtr& w = newWidgets[newTop];
    if (!w || !canUpdate(*old[oldTop]->widget_, *w)) break;
    updateChild(old[oldTop], w, newTop);
    result[newTop] = std::move(old[oldTop]);
    ++newTop;
    ++oldTop;
  }
  while (oldTop <= oldBottom && newTop <= newBottom) {
    const WidgetPtr& w = newWidgets[newBottom];
    if (!w || !canUpdate(*old[oldBottom]->widget_, *w)) break;
    // The bottom run is only measured here. Its children are updated after the middle, so updates
    // go top to bottom.
    --oldBottom;
    --newBottom;
  }
  const int oldBottomStart = oldBottom + 1, newBottomStart = newBottom + 1;

  // The middle: keyed old children may move; unkeyed ones are replaced.
  std::unordered_map<KeyPtr, int, KeyHash, KeyEq> keyed;
  for (int i = oldTop; i <= oldBottom; ++i) {
    const KeyPtr& k = old[i]->widget_->key();
    // Unkeyed children here are replaced; so is the second of two siblings with equal keys.
    if (!k || !keyed.emplace(k, i).second) unmountChild(std::move(old[i]));
  }
  for (; newTop <= newBottom; ++newTop) {
    const WidgetPtr& w = newWidgets[newTop];
    std::unique_ptr<Element> child;
    if (w && w->key() && !keyed.empty()) {
      auto it = keyed.find(w->key());
      if (it != keyed.end()) {
        std::unique_ptr<Element>& candidate = old[it->second];
        // A keyed match is reused only if canUpdate also holds. Its map entry is removed, so a
        // later widget with the same key gets a fresh element.
        if (candidate && canUpdate(*candidate->widget_, *w)) child = std::move(candidate);
        keyed.erase(it);
      }
    }
    updateChild(child, w, newTop);
    result[newTop] = std::move(child);
  }
  // Keyed old children that no new widget claimed are unmounted.
  for (auto& [key, index] : keyed) {
    if (old[index]) unmountChild(std::move(old[index]));
  }
  for (int i = 0; newBottomStart + i < int(newWidgets.size()); ++i) {
    updateChild(old[oldBottomStart + i], newWidgets[newBottomStart + i], newBottomStart + i);
    result[newBottomStart + i] = std::move(old[oldBottomStart + i]);
  }
  // Null widgets in the list leave no element.
  std::erase_if(result, [](const std::unique_ptr<Element>& e) { return !e; });
  // Slots are renumbered after nulls are removed. For widgets [A,null,B], B moves from slot 2 to
  // slot 1.
  for (int i = 0; i < int(result.size()); ++i) {
    if (result[i]->slot_ != i) result[i]->updateSlot(i);
  }
  return result;
}

// ---- ComponentElement -------------------------------------------------------------------

void ComponentElement::mount(Element* parent, int slot) {
  Element::mount(parent, slot);
  // A component builds its child immediately as part of mounting.
  rebuild();
}

void ComponentElement::performRebuild() {
  WidgetPtr built;
  try {
    built = build();
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::build, "building " + widget_->typeName());
    // A failed build is shown as an error widget in the same place.
    built = makeErrorWidget(FrameworkErrors::describe(std::current_exception()));
  }
  // Cleared before the child is updated, so a markNeedsBuild raised while the child mounts queues
  // this element again.
  dirty_ = false;
  try {
    updateChild(child_, built, slot_);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::build,
                                   "mounting the child of " + widget_->typeName());
    // If mounting the child fails, the child is replaced by an error widget.
    if (child_) unmountChild(std::move(child_));
    child_ =
        inflateWidget(makeErrorWidget(FrameworkErrors::describe(std::current_exception())), slot_);
  }
}

void ComponentElement::unmount() {
  if (child_) unmountChild(std::move(child_));
  Element::unmount();
}

void ComponentElement::visitChildren(FunctionRef<void(Element&)> visitor) const {
  if (child_) visitor(*child_);
}

void ComponentElement::updateSlot(int slot) {
  slot_ = slot;
  // A component has no slot of its own in the render tree, so it passes its slot down to its
  // child.
  if (child_) child_->updateSlot(slot);
}

std::unique_ptr<Element> StatelessWidget::createElement() const {
  return std::make_unique<StatelessElement>();
}

WidgetPtr StatelessElement::build() {
  return static_cast<const StatelessWidget&>(*widget_).build(*this);
}

void StatelessElement::update(const WidgetPtr& newWidget) {
  Element::update(newWidget);
  // Any new stateless widget forces a rebuild.
  dirty_ = true;
  rebuild();
}

// ---- Proxy and inherited --------------------------------------------------------------------

WidgetPtr ProxyElement::build() {
  return static_cast<const ProxyWidget&>(*widget_).child();
}

void ProxyElement::update(const WidgetPtr& newWidget) {
  WidgetPtr old = widget_;
  Element::update(newWidget);
  // updated sees the old widget before the rebuild, so an inherited element marks its dependents
  // first. They are rebuilt later by the owner.
  updated(*old);
  dirty_ = true;
  rebuild();
}

std::unique_ptr<Element> InheritedWidget::createElement() const {
  return std::make_unique<InheritedElement>();
}

void InheritedElement::updated(const Widget& oldWidget) {
  const auto& w = static_cast<const InheritedWidget&>(*widget_);
  if (!w.updateShouldNotify(static_cast<const InheritedWidget&>(oldWidget))) return;
  // Iterates a copy, so changes to dependents_ during notification do not invalidate the loop.
  for (Element* d : std::vector<Element*>(dependents_))
    d->didChangeDependencies();
}

void InheritedElement::unmount() {
  ProxyElement::unmount();
  dependents_.clear();
}

void InheritedElement::addDependent(Element* e) {
  if (std::find(dependents_.begin(), dependents_.end(), e) == dependents_.end()) {
    dependents_.push_back(e);
  }
}

void InheritedElement::removeDependent(Element* e) {
  std::erase(dependents_, e);
}

// ---- Stateful -------------------------------------------------------------------------------

BuildContext& StateBase::context() const {
  // Throws std::logic_error before mount or after unmount.
  if (!element_) throw std::logic_error("State::context used while not mounted");
  return *element_;
}

void StateBase::checkCanSetState() const {
  if (!element_) {
    throw std::logic_error(
        "setState() called on a state that is not mounted (disposed or not "
        "yet inserted); check mounted() in callbacks");
  }
}

void StateBase::markDirty() {
  element_->markNeedsBuild();
}

std::unique_ptr<Element> StatefulWidget::createElement() const {
  return std::make_unique<StatefulElement>();
}

void StatefulElement::mount(Element* parent, int slot) {
  Element::mount(parent, slot);
  // The state is created after the base mount, so depth, owner and inherited ancestor are ready
  // when initState runs.
  state_ = static_cast<const StatefulWidget&>(*widget_).createState();
  state_->attach(this);
  state_->widget_ = widget_;
  try {
    state_->initState();
    state_->didChangeDependencies();
  } catch (...) {
    // A throwing initState is reported, and the element is still built.
    FrameworkErrors::reportCurrent(FrameworkPhase::build,
                                   "initialising the state of " + widget_->typeName());
  }
  rebuild();
}

void StatefulElement::update(const WidgetPtr& newWidget) {
  WidgetPtr old = widget_;
  Element::update(newWidget);
  // The state holds the new widget while didUpdateWidgetBase gets the old one.
  state_->widget_ = newWidget;
  try {
    state_->didUpdateWidgetBase(*old);
  } catch (...) {
    FrameworkErrors::reportCurrent(FrameworkPhase::build,
                                   "updating the state of " + widget_->typeName());
  }
  dirty_ = true;
  rebuild();
}

void StatefulElement::didChangeDependencies() {
  // The flag makes performRebuild call the state's didChangeDependencies before building.
  dependenciesChanged_ = true;
  markNeedsBuild();
}

void StatefulElement::performRebuild() {
  if (dependenciesChanged_) {
    dependenciesChanged_ = false;
    try {
      state_->didChangeDependencies();
    } catch (...) {
      FrameworkErrors::reportCurrent(FrameworkPhase::build,
                                     "didChangeDependencies of " + widget_->typeName());
    }
  }
  ComponentElement::performRebuild();
}

WidgetPtr StatefulElement::build() {
  return state_->build(*this);
}

void StatefulElement::unmount() {
  // The subtree goes first, then dispose. Detaching the state afterwards makes a later context()
  // throw.
  if (child_) unmountChild(std::move(child_));
  if (state_) {
    try {
      state_->dispose();
    } catch (...) {
      FrameworkErrors::reportCurrent(FrameworkPhase::build,
                                     "disposing the state of " + widget_->typeName());
    }
    state_->attach(nullptr);
  }
  Element::unmount();
}

}  // namespace toolkit
