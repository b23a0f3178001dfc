/*
 * Tracks which node holds keyboard focus and routes key and text events to it and to the Focus
 * widgets around it. Each Focus widget's state attaches a FocusNode to the manager of the current
 * binding while mounted. The manager keeps the primary node and derives the focus chain by walking
 * from that node's element up through enclosing Focus states. setPrimary notifies the
 * still-attached nodes of both the old and the new chain, and each node forwards to its widget's
 * onFocusChange and then to its listeners. Keys go along the chain, then to Tab traversal within
 * the current scope, then to fallback handlers keyed by role.
 */
#include "toolkit/input/focus.h"

#include <algorithm>
#include <map>
#include <typeinfo>

#include "toolkit/input/keys.h"
#include "toolkit/widgets/binding.h"

namespace toolkit {

// The state behind a Focus widget: attaches the node while mounted and carries the handlers.
class FocusState final : public State<Focus> {
 public:
  // Valid only after initState has set node_.
  FocusNode& node() const { return *node_; }
  const Focus::Props& props() const { return widget().props; }

  void initState() override {
    // A node passed in props is shared with the caller; otherwise the state makes its own,
    // labelled with the widget's debugLabel.
    node_ = widget().props.focusNode ? widget().props.focusNode
                                     : makeFocusNode({.debugLabel = widget().props.debugLabel});
    attach();
  }

  // Swapping nodes carries focus across: if the old node was primary, the new node asks for focus
  // once it is attached. With the same node, only the options are refreshed.
  void didUpdateWidget(const Focus& old) override {
    if (old.props.focusNode != widget().props.focusNode) {
      // Read before detach, because detach clears the node's manager and hasPrimaryFocus would
      // then be false.
      const bool hadPrimary = node_->hasPrimaryFocus();
      detach();
      node_ = widget().props.focusNode ? widget().props.focusNode
                                       : makeFocusNode({.debugLabel = widget().props.debugLabel});
      attach();
      if (hadPrimary) node_->requestFocus();
    } else {
      applyOptions();
    }
  }

  void dispose() override { detach(); }

  WidgetPtr build(BuildContext&) override { return widget().props.child; }

  // Told by the node after any focus change touching it.
  void focusChanged() {
    // Called for every node in both the old and the new chain, so it compares with the last
    // reported value. Moving focus between two children of this widget keeps now true, and nothing
    // fires.
    const bool now = node_->hasFocus();
    if (now == lastHasFocus_) return;
    lastHasFocus_ = now;
    if (widget().props.onFocusChange) widget().props.onFocusChange(now);
  }

 private:
  void applyOptions() {
    node_->options_.skipTraversal = widget().props.skipTraversal;
    // Goes through setCanRequestFocus rather than a direct write, so that turning it off while
    // this node is primary also drops focus.
    node_->setCanRequestFocus(widget().props.canRequestFocus);
  }

  void attach() {
    FocusManager* manager = FocusManager::maybeInstance();
    // Set before the manager attaches the node, so that chain() and notify() can reach this
    // widget.
    node_->state_ = this;
    node_->options_.skipTraversal = widget().props.skipTraversal;
    node_->options_.canRequestFocus = widget().props.canRequestFocus;
    // Without a binding the node keeps its options but stays unattached, and requestFocus then
    // only marks the request as pending.
    if (!manager) return;
    manager->attach(node_.get());
    // Autofocus claims focus only when nothing else has it, so the first autofocus node to attach
    // wins.
    if (widget().props.autofocus && !manager->primaryFocus()) node_->pendingRequest_ = true;
    // Honours a requestFocus made while the node was unattached, unless the node can no longer
    // take focus.
    if (node_->pendingRequest_) {
      node_->pendingRequest_ = false;
      if (node_->canRequestFocus()) manager->setPrimary(node_.get());
    }
  }

  void detach() {
    // Cleared first so that leaving the tree does not call back into this widget.
    node_->state_ = nullptr;
    // If this node was primary, the manager clears primary focus and notifies only the node.
    // Because state_ is already null, focusChanged is not called.
    if (node_->manager_) node_->manager_->detach(node_.get());
    // Reset so that a later attach reports gaining focus again.
    lastHasFocus_ = false;
  }

  FocusNodePtr node_;
  bool lastHasFocus_ = false;
};

// --- FocusNode ---------------------------------------------------------------------------------

FocusNode::FocusNode() = default;
FocusNode::FocusNode(Options options) : options_(std::move(options)) {}

FocusNode::~FocusNode() {
  // Removes a node that is destroyed while still attached from attached_ and primary_.
  if (manager_) manager_->detach(this);
}

bool FocusNode::hasPrimaryFocus() const {
  return manager_ && manager_->primary_ == this;
}

// True for the primary node and for any node whose Focus widget encloses the primary's. Each call
// walks up the tree.
bool FocusNode::hasFocus() const {
  if (!manager_ || !manager_->primary_) return false;
  if (manager_->primary_ == this) return true;
  for (FocusState* s : manager_->chain()) {
    if (&s->node() == this) return true;
  }
  return false;
}

void FocusNode::requestFocus() {
  if (!options_.canRequestFocus) return;
  // The request is remembered and carried out on the next attach.
  if (!manager_) {
    pendingRequest_ = true;
    return;
  }
  manager_->setPrimary(this);
}

void FocusNode::unfocus() {
  // Runs when this node is primary or encloses the primary. In both cases all focus is dropped; it
  // does not move to a parent.
  if (hasFocus()) manager_->setPrimary(nullptr);
  pendingRequest_ = false;
}

void FocusNode::setCanRequestFocus(bool value) {
  options_.canRequestFocus = value;
  if (!value && hasPrimaryFocus()) manager_->setPrimary(nullptr);
}

BuildContext* FocusNode::context() const {
  // Null once the widget is gone or unmounted.
  return state_ && state_->mounted() ? &state_->context() : nullptr;
}

bool FocusNode::takesTextInput() const {
  return state_ && state_->mounted() && bool(state_->props().onTextInput);
}

int FocusNode::addListener(std::function<void()> listener) {
  // Ids only grow, so each is unique for the node's life and sorting by id follows registration
  // order.
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void FocusNode::removeListener(int id) {
  listeners_.erase(id);
}

void FocusNode::notify() {
  // The widget's handler runs before any listener.
  if (state_) state_->focusChanged();
  // A listener may remove itself (or others) while we walk.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const auto& [id, fn] : listeners_)
    ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (int id : ids) {
    auto it = listeners_.find(id);
    if (it != listeners_.end()) {
      // The callable is copied so that a listener which removes itself is not destroyed while it
      // runs.
      auto fn = it->second;
      fn();
    }
  }
}

// --- Focus, FocusScope, Focusable ---------------------------------------------------------------

std::unique_ptr<StateBase> Focus::createState() const {
  return std::make_unique<FocusState>();
}

FocusNode* Focus::maybeOf(BuildContext& context) {
  FocusNode* found = nullptr;
  // The context's own Focus state wins over any ancestor.
  if (auto* self = dynamic_cast<FocusState*>(static_cast<Element&>(context).state())) {
    return &self->node();
  }
  context.visitAncestors([&](Element& e) {
    if (auto* s = dynamic_cast<FocusState*>(e.state())) found = &s->node();
    // Returning false stops the walk at the nearest Focus ancestor.
    return found == nullptr;
  });
  return found;
}

namespace {
std::weak_ptr<FocusManager> managerHandle(WidgetsBinding& binding);
}  // namespace

// Registers autofocus scopes with the manager while they are mounted, and gives focus back to
// the node that had it before when the scope leaves (a dialog closing).
class FocusScopeState final : public State<FocusScope> {
 public:
  void initState() override {
    // Only autofocus scopes register. If there is no binding, nothing is stored and dispose finds
    // no manager.
    if (!widget().props.autofocus) return;
    WidgetsBinding* binding = WidgetsBinding::instance();
    if (!binding) return;
    FocusManager& m = FocusManager::of(*binding);
    // A weak handle, so dispose does nothing once the manager has gone.
    manager_ = managerHandle(*binding);
    m.autofocusScopes_.push_back(&static_cast<Element&>(context()));
    // Parents mount before children, so nothing inside holds focus yet.
    previous_ = m.primaryFocus();
    // Clears focus so that autofocus nodes inside this scope can claim it, since attach only
    // autofocuses when nothing is primary.
    if (previous_) m.unfocus();
  }

  void dispose() override {
    auto m = manager_.lock();
    if (!m) return;
    auto& scopes = m->autofocusScopes_;
    scopes.erase(std::remove(scopes.begin(), scopes.end(), &static_cast<Element&>(context())),
                 scopes.end());
    if (!previous_) return;
    // After the subtree is gone: restore only if focus rests nowhere and the node is still there.
    EventLoop* loop = binding_loop();
    if (!loop) return;
    // Captures by value because this state is gone when the task runs. The raw previous pointer is
    // used only after it is found in attached_.
    loop->postMicrotask([weak = manager_, previous = previous_] {
      auto manager = weak.lock();
      if (!manager || manager->primaryFocus()) return;
      if (std::find(manager->attached_.begin(), manager->attached_.end(), previous) !=
          manager->attached_.end()) {
        previous->requestFocus();
      }
    });
  }

  WidgetPtr build(BuildContext&) override { return widget().props.child; }

 private:
  static EventLoop* binding_loop() {
    WidgetsBinding* b = WidgetsBinding::instance();
    return b ? &b->loop() : nullptr;
  }

  std::weak_ptr<FocusManager> manager_;
  FocusNode* previous_ = nullptr;
};

std::unique_ptr<StateBase> FocusScope::createState() const {
  return std::make_unique<FocusScopeState>();
}

// A disabled Focusable cannot take focus, is skipped by traversal, never autofocuses and consumes
// no keys.
WidgetPtr Focusable::build(BuildContext&) const {
  const Props& p = props;
  const bool enabled = p.enabled;
  auto activate = p.onActivate;
  return make<Focus>({
      .focusNode = p.focusNode,
      .autofocus = p.autofocus && enabled,
      .canRequestFocus = enabled,
      .skipTraversal = !enabled,
      .onKey =
          [enabled, activate](const KeyEvent& e) {
            if (!enabled || !activate) return false;
            if (e.keyCode != keys::enter && e.keyCode != keys::space) return false;
            if (e.modifiers & (kModifierControl | kModifierAlt | kModifierMeta)) return false;
            // Enter or Space, with Shift allowed, activates on key-down only. Every other kind of
            // the same key is still consumed, so it reaches no outer handler.
            if (e.kind == KeyEventKind::down) activate();
            return true;
          },
      .onFocusChange = p.onFocusChange,
      .debugLabel = "Focusable",
      .child = p.child,
  });
}

// --- FocusManager --------------------------------------------------------------------------------

namespace {

// Managers by binding. The binding's hooks own the manager, so an entry expires with them.
std::map<WidgetsBinding*, std::weak_ptr<FocusManager>>& managers() {
  // Keyed by binding address. The entries are weak, so an entry never keeps a manager alive.
  static std::map<WidgetsBinding*, std::weak_ptr<FocusManager>> m;
  return m;
}

std::weak_ptr<FocusManager> managerHandle(WidgetsBinding& binding) {
  // Creates the manager and its map entry if they do not exist yet.
  FocusManager::of(binding);
  return managers()[&binding];
}

Element* scopeOf(Element& e) {
  Element* scope = nullptr;
  e.visitAncestors([&](Element& a) {
    // Exact type comparison, so a subclass of FocusScope does not count as a scope.
    if (typeid(a.widget()) == typeid(FocusScope)) scope = &a;
    return scope == nullptr;
  });
  return scope;
}

// Depth-first pre-order, so the list follows tree order, which is the Tab order.
void collectInOrder(Element& e, std::vector<FocusState*>& out) {
  if (auto* s = dynamic_cast<FocusState*>(e.state())) out.push_back(s);
  e.visitChildren([&](Element& child) { collectInOrder(child, out); });
}

}  // namespace

FocusManager& FocusManager::of(WidgetsBinding& binding) {
  auto& map = managers();
  // Expired entries are pruned on each lookup.
  for (auto it = map.begin(); it != map.end();) {
    it = it->second.expired() ? map.erase(it) : std::next(it);
  }
  if (auto existing = map[&binding].lock()) return *existing;

  auto manager = std::make_shared<FocusManager>(binding);
  map[&binding] = manager;
  FocusHooks& hooks = binding.focusHooks();
  // The new hooks wrap whatever was installed before. The manager handles an event first, and the
  // earlier hook sees it only if the manager did not take it.
  auto previousKey = hooks.onKey;
  auto previousText = hooks.onTextInput;
  // The closures hold the shared_ptr that keeps the manager alive.
  hooks.onKey = [manager, previousKey](const KeyEvent& e) {
    if (manager->handleKey(e)) return true;
    return previousKey ? previousKey(e) : false;
  };
  hooks.onTextInput = [manager, previousText](const std::string& text) {
    if (!manager->handleTextInput(text) && previousText) previousText(text);
  };
  return *manager;
}

FocusManager* FocusManager::maybeInstance() {
  WidgetsBinding* binding = WidgetsBinding::instance();
  return binding ? &of(*binding) : nullptr;
}

FocusManager::FocusManager(WidgetsBinding& binding) : binding_(binding) {}

FocusManager::~FocusManager() {
  // Nodes that outlive the manager forget it, so they never call into it afterwards.
  for (FocusNode* n : attached_)
    n->manager_ = nullptr;
}

void FocusManager::attach(FocusNode* node) {
  // Attaching twice keeps a single entry.
  if (std::find(attached_.begin(), attached_.end(), node) == attached_.end()) {
    attached_.push_back(node);
  }
  node->manager_ = this;
}

void FocusManager::detach(FocusNode* node) {
  attached_.erase(std::remove(attached_.begin(), attached_.end(), node), attached_.end());
  if (primary_ == node) {
    // The enclosing nodes are usually leaving the tree too; only the node itself is told.
    primary_ = nullptr;
    node->manager_ = nullptr;
    node->notify();
    return;
  }
  node->manager_ = nullptr;
}

// Ordered with the primary node first, then the enclosing Focus states from innermost outward.
// Empty when there is no primary or its widget is not mounted.
std::vector<FocusState*> FocusManager::chain() const {
  std::vector<FocusState*> out;
  if (!primary_ || !primary_->state_ || !primary_->state_->mounted()) return out;
  out.push_back(primary_->state_);
  static_cast<Element&>(primary_->state_->context()).visitAncestors([&](Element& e) {
    if (auto* s = dynamic_cast<FocusState*>(e.state())) out.push_back(s);
    return true;
  });
  return out;
}

// The touched set is the old chain plus the new chain without duplicates. Moving from A to B
// inside a shared parent P touches A, P and B, and P stays silent because it still has focus.
void FocusManager::setPrimary(FocusNode* node) {
  // Setting the same node again notifies no one.
  if (node == primary_) return;
  std::vector<FocusNode*> touched;
  for (FocusState* s : chain())
    touched.push_back(&s->node());
  primary_ = node;
  for (FocusState* s : chain()) {
    if (std::find(touched.begin(), touched.end(), &s->node()) == touched.end()) {
      touched.push_back(&s->node());
    }
  }
  for (FocusNode* n : touched) {
    // A listener may unmount a node; only nodes still attached are told.
    if (std::find(attached_.begin(), attached_.end(), n) != attached_.end()) n->notify();
  }
}

void FocusManager::unfocus() {
  setPrimary(nullptr);
}

bool FocusManager::moveFocus(bool forward) {
  Element* root = binding_.rootElement();
  if (!root) return false;
  std::vector<FocusState*> all;
  collectInOrder(*root, all);
  // The scope is the primary node's nearest FocusScope, or, with no usable primary, the most
  // recently mounted autofocus scope. With no scope, every node is eligible.
  Element* scope = nullptr;
  if (primary_ && primary_->state_ && primary_->state_->mounted()) {
    scope = scopeOf(static_cast<Element&>(primary_->state_->context()));
  } else if (!autofocusScopes_.empty()) {
    scope = autofocusScopes_.back();
  }
  std::vector<FocusNode*> candidates;
  for (FocusState* s : all) {
    FocusNode& n = s->node();
    const bool current = &n == primary_;
    // The primary node stays in the list even if it cannot take focus, so it still anchors the
    // step.
    if (!current && (!n.canRequestFocus() || n.skipTraversal())) continue;
    if (scope && scopeOf(static_cast<Element&>(s->context())) != scope) continue;
    candidates.push_back(&n);
  }
  if (candidates.empty()) return false;
  auto it = std::find(candidates.begin(), candidates.end(), primary_);
  FocusNode* target = nullptr;
  // Wraps at both ends. With candidates [A, B, C] and B primary, forward gives C and backward
  // gives A; with C primary, forward gives A. With no primary in the list, forward gives A and
  // backward gives C.
  if (it == candidates.end()) {
    target = forward ? candidates.front() : candidates.back();
  } else if (forward) {
    target = std::next(it) == candidates.end() ? candidates.front() : *std::next(it);
  } else {
    target = it == candidates.begin() ? candidates.back() : *std::prev(it);
  }
  // A lone candidate that is already primary leaves focus unchanged and reports false.
  if (target == primary_) return false;
  setPrimary(target);
  return true;
}

bool FocusManager::nextFocus() {
  return moveFocus(true);
}
bool FocusManager::previousFocus() {
  return moveFocus(false);
}

bool FocusManager::handleKey(const KeyEvent& event) {
  for (FocusState* s : chain()) {
    if (s->props().onKey && s->props().onKey(event)) return true;
  }
  if (event.keyCode == keys::tab &&
      !(event.modifiers & (kModifierControl | kModifierAlt | kModifierMeta))) {
    // Only key-up is swallowed without moving, so one press moves focus once.
    if (event.kind == KeyEventKind::up) return true;
    const bool backwards = event.modifiers & kModifierShift;
    backwards ? previousFocus() : nextFocus();
    return true;
  }
  // Copied: a handler may replace handlers.
  for (const auto& [role, handler] : std::map(unhandledKeyHandlers_)) {
    if (handler(event)) return true;
  }
  return false;
}

void FocusManager::setUnhandledKeyHandler(const std::string& role,
                                          std::function<bool(const KeyEvent&)> handler) {
  // Each role holds at most one handler; a later call replaces it, and an empty function removes
  // it.
  if (handler) {
    unhandledKeyHandlers_[role] = std::move(handler);
  } else {
    unhandledKeyHandlers_.erase(role);
  }
}

bool FocusManager::handleTextInput(const std::string& text) {
  // Stops at the first handler that returns true. Returning false lets the binding's earlier hook
  // receive the text.
  for (FocusState* s : chain()) {
    if (s->props().onTextInput && s->props().onTextInput(text)) return true;
  }
  return false;
}

void FocusManager::handleTextComposing(const std::string& text) {
  // Composing text goes only to the innermost Focus that has a composing handler, which cannot
  // decline it.
  for (FocusState* s : chain()) {
    if (s->props().onTextComposing) {
      s->props().onTextComposing(text);
      return;
    }
  }
}

}  // namespace toolkit
