// Keyboard focus: focus nodes, the Focus / FocusScope / Focusable widgets and the focus manager
// that routes the binding's key events and text input to the focused subtree.
//
// Keys go to the primary focus first, then to each enclosing Focus outwards; what nobody takes
// is handled by the manager (Tab / Shift+Tab move focus) and then by whoever installed the
// binding's key hook before it (the application widget's Escape back request). Committed and
// composing text go to the nearest node, from the primary focus outwards, that accepts text.
//
// Main thread only. Nodes are shared: a widget's state usually owns one and hands it to a
// TextField or Focus; the node outlives nothing it is attached to.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/gestures/events.h"

namespace toolkit {

class WidgetsBinding;
class FocusManager;
class FocusState;
class FocusScopeState;

// A place that can hold keyboard focus. Created by the code that wants to move focus itself
// (programmatic focus); otherwise the Focus widget makes its own.
class FocusNode {
 public:
  struct Options {
    std::string debugLabel{};
    // False: requestFocus and traversal skip the node (a disabled control).
    bool canRequestFocus = true;
    // True: focusable by requestFocus and pointer, but Tab passes over it.
    bool skipTraversal = false;
  };
  FocusNode();
  explicit FocusNode(Options options);
  // Gives up focus first.
  ~FocusNode();
  FocusNode(const FocusNode&) = delete;
  FocusNode& operator=(const FocusNode&) = delete;

  // This node is the one receiving keys first.
  bool hasPrimaryFocus() const;
  // This node or a node inside its subtree has primary focus.
  bool hasFocus() const;
  // Takes primary focus. Before the node is attached to a mounted Focus, the request is kept and
  // honoured when it attaches. Ignored while canRequestFocus is false.
  void requestFocus();
  // Gives up focus if this node or one inside it holds it; focus then rests nowhere.
  void unfocus();

  bool canRequestFocus() const { return options_.canRequestFocus; }
  // Turning it off while focused gives focus up.
  void setCanRequestFocus(bool value);
  bool skipTraversal() const { return options_.skipTraversal; }
  void setSkipTraversal(bool value) { options_.skipTraversal = value; }
  const std::string& debugLabel() const { return options_.debugLabel; }

  // Mounted in a Focus widget right now.
  bool attached() const { return state_ != nullptr; }
  // The element of the Focus it is attached to; null when detached.
  BuildContext* context() const;
  // The Focus it is attached to takes committed text (a text field): the keys that move
  // through text are its own.
  bool takesTextInput() const;

  // Called after every focus change of this node (hasFocus or hasPrimaryFocus changed).
  int addListener(std::function<void()> listener);
  void removeListener(int id);

 private:
  friend class FocusManager;
  friend class FocusState;
  void notify();

  Options options_;
  FocusState* state_ = nullptr;
  FocusManager* manager_ = nullptr;
  bool pendingRequest_ = false;
  std::unordered_map<int, std::function<void()>> listeners_{};
  int nextListener_ = 1;
};
using FocusNodePtr = std::shared_ptr<FocusNode>;

inline FocusNodePtr makeFocusNode(FocusNode::Options options = {}) {
  return std::make_shared<FocusNode>(std::move(options));
}

// Makes its subtree focusable under one node and gives that node's keyboard handlers.
class Focus final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    // Unset: the widget keeps a node of its own. A node belongs to one Focus at a time, and
    // the widget's canRequestFocus / skipTraversal below replace the node's own settings.
    FocusNodePtr focusNode{};
    // Takes focus when first mounted (if nothing else holds it).
    bool autofocus = false;
    bool canRequestFocus = true;
    bool skipTraversal = false;
    // Key events (down, repeat, up) while this node or one inside it is focused; true consumes
    // the event, false passes it to the enclosing node.
    std::function<bool(const KeyEvent&)> onKey{};
    // Committed text (typing, IME commit); true when taken. Nodes without it pass text outwards.
    std::function<bool(const std::string&)> onTextInput{};
    // The IME's text being composed; empty when composition ends.
    std::function<void(const std::string&)> onTextComposing{};
    // After this node gained or lost focus (hasFocus).
    std::function<void(bool focused)> onFocusChange{};
    std::string debugLabel{};
    WidgetPtr child{};
  };
  explicit Focus(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;

  // The node of the nearest enclosing Focus; null when there is none.
  static FocusNode* maybeOf(BuildContext& context);
};

// Keeps Tab / Shift+Tab inside its subtree while focus is in it (a dialog or a route). Focus
// entering an empty scope stays where it was.
class FocusScope final : public StatefulWidget {
 public:
  struct Props {
    KeyPtr key{};
    // On mount, takes focus away from whatever holds it outside this scope (a field on the page
    // under a new dialog stops receiving keys), and while nothing is focused Tab starts in the
    // most recent such scope. A node inside with autofocus then takes focus as usual. When the
    // scope leaves the tree with focus resting nowhere, the node that had focus before gets it
    // back (a dialog closing returns focus to the field under it).
    bool autofocus = false;
    WidgetPtr child{};
  };
  explicit FocusScope(Props p) : StatefulWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<StateBase> createState() const override;
};

// A control that takes focus from Tab and is activated from the keyboard: Enter or Space while
// it has primary focus calls onActivate. Buttons, tiles, switches wrap their content in it.
// A disabled control can neither be focused nor activated. Pointer taps stay the control's own
// business (it may call node->requestFocus() on tap).
class Focusable final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    FocusNodePtr focusNode{};
    bool enabled = true;
    bool autofocus = false;
    std::function<void()> onActivate{};
    // After focus arrived or left, to draw or remove a focus highlight.
    std::function<void(bool focused)> onFocusChange{};
    WidgetPtr child{};
  };
  explicit Focusable(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// One per binding, created on first use; it chains itself into the binding's focus hooks and
// lives as long as they do.
class FocusManager {
 public:
  // The manager of `binding`, creating it (and installing its hooks) on first use.
  static FocusManager& of(WidgetsBinding& binding);
  // The manager of WidgetsBinding::instance(); null when there is no binding.
  static FocusManager* maybeInstance();

  explicit FocusManager(WidgetsBinding& binding);
  ~FocusManager();
  FocusManager(const FocusManager&) = delete;
  FocusManager& operator=(const FocusManager&) = delete;

  FocusNode* primaryFocus() const { return primary_; }
  // Moves focus to the next / previous traversable node, in tree order, inside the scope that
  // holds the current focus, wrapping around. False when there was nowhere to go.
  bool nextFocus();
  bool previousFocus();
  // Focus rests nowhere.
  void unfocus();

  // Keys that neither the focused nodes nor traversal took go to these handlers (in the order
  // of their roles' names) before the binding's earlier hook; a scroll view under the mouse
  // scrolls this way. Setting a role again replaces its handler; an empty one removes it.
  void setUnhandledKeyHandler(const std::string& role,
                              std::function<bool(const KeyEvent&)> handler);

  // The entry points the binding's hooks call; public for embedders with extra input channels
  // (the IME composing text arrives through handleTextComposing).
  bool handleKey(const KeyEvent& event);
  bool handleTextInput(const std::string& text);
  void handleTextComposing(const std::string& text);

 private:
  friend class FocusNode;
  friend class FocusState;
  void setPrimary(FocusNode* node);
  void attach(FocusNode* node);
  void detach(FocusNode* node);
  bool moveFocus(bool forward);
  std::vector<FocusState*> chain() const;  // primary focus outwards
  friend class FocusScopeState;

  WidgetsBinding& binding_;
  FocusNode* primary_ = nullptr;
  std::vector<FocusNode*> attached_{};
  std::vector<Element*> autofocusScopes_{};  // mounted autofocus scopes, oldest first
  std::map<std::string, std::function<bool(const KeyEvent&)>> unhandledKeyHandlers_{};
};

}  // namespace toolkit
