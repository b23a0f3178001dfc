#include "toolkit/scrolling/scrollable.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "toolkit/input/focus.h"
#include "toolkit/input/keys.h"
#include "toolkit/scrolling/scrollbar.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/gestures/recognizers.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

namespace {

// Page flips and drag snapping take this long.
constexpr Duration kPageAnimation = std::chrono::milliseconds(300);
// Below this release speed (logical px/s) a drag just stops; above it the content glides on.
constexpr double kMinFlingVelocity = 300;
// How far a fling glides per unit of release speed (seconds), and for how long.
constexpr double kFlingTime = 0.3;
constexpr Duration kFlingDuration = std::chrono::milliseconds(500);
// Keyboard steps: a line, and the share of the view a page moves; they glide this long.
constexpr double kKeyLine = 50;
constexpr double kKeyPageFraction = 0.8;
constexpr Duration kKeyScrollDuration = std::chrono::milliseconds(100);
// Home / End on a list of estimated length land again this many frames while the estimate
// settles.
constexpr int kEndSettleFrames = 8;

struct ScrollInput {
  std::function<void(double mainDelta)> onWheel{};
  std::function<void()> onDragStart{};
  std::function<void(double mainDelta)> onDragUpdate{};
  std::function<void(double mainVelocity)> onDragEnd{};
  // A key for this scrollable; true when it moved.
  std::function<bool(const KeyEvent&)> onKey{};
};

// Receives the wheel and drags for a scrollable. It is hit everywhere inside (a scroll view
// scrolls from its empty parts too); its drag recognizer competes with the children's taps.
class RenderScrollInput final : public RenderProxyBox {
 public:
  RenderScrollInput() { drag_.axis = DragAxis::vertical; }

  void configure(Axis axis, bool enabled, bool verticalWheel, ScrollInput input) {
    axis_ = axis;
    enabled_ = enabled;
    verticalWheel_ = verticalWheel;
    input_ = std::move(input);
    drag_.axis = axis == Axis::vertical ? DragAxis::vertical : DragAxis::horizontal;
    drag_.callbacks = {
        .onStart =
            [this](const DragStartDetails& d) {
              if (input_.onDragStart) input_.onDragStart();
              // The slop the recognizer waited for is movement too: the content keeps the
              // point that was pressed under the pointer.
              const double moved = main(d.globalPosition - downPosition_);
              if (moved != 0 && input_.onDragUpdate) input_.onDragUpdate(moved);
            },
        .onUpdate =
            [this](const DragUpdateDetails& d) {
              if (input_.onDragUpdate) input_.onDragUpdate(main(d.delta));
            },
        .onEnd =
            [this](const DragEndDetails& d) {
              if (input_.onDragEnd) input_.onDragEnd(main(d.velocity));
            },
        .onCancel =
            [this] {
              if (input_.onDragEnd) input_.onDragEnd(0);
            },
    };
  }

  bool hitTest(HitTestResult& result, Offset position) override {
    if (!Rect::fromOffsetSize({}, size_).contains(position)) return false;
    hitTestChildren(result, position);
    result.add(*this, position);
    return true;
  }

  bool key(const KeyEvent& e) const { return enabled_ && input_.onKey && input_.onKey(e); }

  void handleEvent(const PointerEvent& e, const HitTestEntry&, PointerDispatch& dispatch) override {
    if (!enabled_) return;
    if (e.kind == PointerEventKind::scroll) {
      double delta = main(e.scrollDelta);
      if (delta == 0 && verticalWheel_) delta = e.scrollDelta.dy;
      if (delta != 0 && input_.onWheel && dispatch.claimSignal()) input_.onWheel(delta);
      return;
    }
    if (e.kind == PointerEventKind::down) {
      downPosition_ = e.position;
      drag_.addPointer(e, dispatch);
    } else {
      drag_.handleEvent(e);
    }
  }

 private:
  double main(Offset o) const { return axis_ == Axis::vertical ? o.dy : o.dx; }

  Axis axis_ = Axis::vertical;
  bool enabled_ = true;
  bool verticalWheel_ = false;
  ScrollInput input_{};
  DragGestureRecognizer drag_{};
  Offset downPosition_{};
};

class ScrollInputBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    Axis axis = Axis::vertical;
    bool enabled = true;
    bool verticalWheel = false;
    ScrollInput input{};
    WidgetPtr child{};
  };
  explicit ScrollInputBox(Props p)
      : SingleChildRenderObjectWidget(nullptr, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override {
    auto ro = std::make_unique<RenderScrollInput>();
    updateRenderObject(context, *ro);
    return ro;
  }
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    static_cast<RenderScrollInput&>(ro).configure(props.axis, props.enabled, props.verticalWheel,
                                                  props.input);
  }
};

class ScrollNotificationListenerState final : public State<ScrollNotificationListener> {
 public:
  bool handle(const ScrollNotification& n) {
    return widget().props.onNotification && widget().props.onNotification(n);
  }
  WidgetPtr build(BuildContext&) override { return widget().props.child; }
};

// Keys nothing focused took go to the innermost scrollable under the mouse that moves.
bool scrollUnderMouse(const KeyEvent& e) {
  WidgetsBinding* binding = WidgetsBinding::instance();
  if (!binding) return false;
  const std::optional<Offset> at = binding->mousePosition();
  if (!at) return false;
  const HitTestResult hits = binding->hitTest(*at);
  for (const HitTestEntry& entry : hits.path()) {
    if (!entry.isAlive()) continue;
    if (auto* input = dynamic_cast<RenderScrollInput*>(entry.target); input && input->key(e))
      return true;
  }
  return false;
}

class ScrollableState final : public State<Scrollable> {
 public:
  void initState() override {
    if (WidgetsBinding* binding = WidgetsBinding::instance()) {
      FocusManager::of(*binding).setUnhandledKeyHandler("scroll view under the mouse",
                                                        &scrollUnderMouse);
    }
    focusNode_ = makeFocusNode({.debugLabel = "scroll view", .skipTraversal = true});
    controller_ = widget().props.controller;
    position_ = controller_ ? controller_->createPosition() : std::make_shared<ScrollPosition>();
    if (controller_) controller_->attach(position_);
  }

  void didUpdateWidget(const Scrollable& old) override {
    if (old.props.controller == widget().props.controller) return;
    // The same position moves to the new controller, so the offset survives the swap.
    if (controller_) controller_->detach(position_);
    controller_ = widget().props.controller;
    if (controller_) controller_->attach(position_);
  }

  void dispose() override {
    if (controller_) controller_->detach(position_);
  }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const bool enabled = p.physics != ScrollPhysics::never;
    WidgetPtr content = p.viewportBuilder ? p.viewportBuilder(context, position_) : nullptr;
    if (enabled && p.scrollbar) {
      content = make<Scrollbar>(
          {.position = position_, .axis = p.axis, .reverse = p.reverse, .child = content});
    }
    content = make<ScrollInputBox>({
        .axis = p.axis,
        .enabled = enabled,
        .verticalWheel = p.pageSnapping,
        .input =
            {
                .onWheel = whenMounted([this](double d) { wheel(d); }),
                .onDragStart = whenMounted([this] { dragStart(); }),
                .onDragUpdate = whenMounted([this](double d) { dragUpdate(d); }),
                .onDragEnd = whenMounted([this](double v) { dragEnd(v); }),
                .onKey = [this](const KeyEvent& e) { return mounted() && key(e, false); },
            },
        .child = content,
    });
    if (!enabled) return content;
    return make<Focus>({
        .focusNode = focusNode_,
        .skipTraversal = true,
        .onKey = [this](const KeyEvent& e) { return mounted() && key(e, true); },
        .child = content,
    });
  }

 private:
  // Input deltas are in pointer terms (positive: down / right); offsets grow away from the
  // leading edge, which for a reversed view is the bottom (right).
  double toOffset(double pointerDelta) const {
    return widget().props.reverse ? pointerDelta : -pointerDelta;
  }

  // Moves for a scrolling key; false (the key goes on outwards) when the key is not one of
  // ours, a text field has focus, or this scrollable cannot move that way.
  bool key(const KeyEvent& e, bool focusInside) {
    if (e.kind == KeyEventKind::up) return false;
    if (e.modifiers & (kModifierControl | kModifierAlt | kModifierMeta)) return false;
    if (!position_->hasContentDimensions()) return false;
    FocusManager* manager = FocusManager::maybeInstance();
    FocusNode* primary = manager ? manager->primaryFocus() : nullptr;
    if (primary && primary->takesTextInput()) return false;
    const auto& p = widget().props;
    const bool vertical = p.axis == Axis::vertical;
    const double viewport = position_->viewportDimension();
    const double page = p.pageSnapping ? viewport : viewport * kKeyPageFraction;
    const double line = p.pageSnapping ? viewport : kKeyLine;
    double visual = 0;  // towards the bottom (right) when positive
    int edge = 0;       // -1: the top (left), 1: the bottom (right)
    switch (e.keyCode) {
      case keys::up:
        if (!vertical) return false;
        visual = -line;
        break;
      case keys::down:
        if (!vertical) return false;
        visual = line;
        break;
      case keys::left:
        if (vertical) return false;
        visual = -line;
        break;
      case keys::right:
        if (vertical) return false;
        visual = line;
        break;
      case keys::pageUp:
        visual = -page;
        break;
      case keys::pageDown:
        visual = page;
        break;
      case keys::home:
        edge = -1;
        break;
      case keys::end:
        edge = 1;
        break;
      default:
        return false;
    }
    const double min = position_->minScrollExtent(), max = position_->maxScrollExtent();
    const bool animating = position_->isAnimating() && keyTarget_;
    const double from = animating ? *keyTarget_ : position_->pixels();
    double target = 0;
    if (edge != 0) {
      target = (edge > 0) != p.reverse ? max : min;
    } else {
      target = from + (p.reverse ? -visual : visual);
      // Pages stay whole.
      if (p.pageSnapping && viewport > 0) target = std::round(target / viewport) * viewport;
      target = std::clamp(target, min, std::max(min, max));
    }
    if (target == position_->pixels() && !animating) return false;
    // The focused control scrolls away (and may be dropped by a lazy list): the scrollable
    // holds focus from now on so that the next key scrolls it too.
    if (focusInside && primary && primary != focusNode_.get()) focusNode_->requestFocus();
    if (edge != 0) {
      keyTarget_.reset();
      position_->jumpTo(target);
      if (position_->extentIsEstimated()) settleAtEnd(target == max, kEndSettleFrames);
    } else {
      keyTarget_ = target;
      (void)position_->animateTo(target, kKeyScrollDuration, curves::easeOut);
    }
    return true;
  }

  // Lands on the end again after layout revised an estimated extent.
  void settleAtEnd(bool atMax, int frames) {
    WidgetsBinding* binding = WidgetsBinding::instance();
    if (!binding || frames <= 0) return;
    binding->addPostFrameCallback(whenMounted([this, atMax, frames] {
      const double end = atMax ? position_->maxScrollExtent() : position_->minScrollExtent();
      if (position_->pixels() == end) return;
      position_->jumpTo(end);
      settleAtEnd(atMax, frames - 1);
    }));
  }

  void wheel(double delta) {
    keyTarget_.reset();
    const double offsetDelta = widget().props.reverse ? -delta : delta;
    if (widget().props.pageSnapping) {
      const double page = currentPage();
      const double target =
          offsetDelta > 0 ? std::floor(page + 0.5) + 1 : std::ceil(page - 0.5) - 1;
      animateToPage(target);
      return;
    }
    const double before = position_->pixels();
    const double over = position_->applyUserOffset(offsetDelta);
    notify(ScrollNotification::Kind::update, position_->pixels() - before, false);
    if (over != 0) notify(ScrollNotification::Kind::overscroll, over, false);
  }

  void dragStart() {
    keyTarget_.reset();
    dragging_ = true;
    notify(ScrollNotification::Kind::start, 0, true);
  }

  void dragUpdate(double pointerDelta) {
    const double before = position_->pixels();
    const double over = position_->applyUserOffset(toOffset(pointerDelta));
    const double moved = position_->pixels() - before;
    if (moved != 0) notify(ScrollNotification::Kind::update, moved, true);
    if (over != 0) notify(ScrollNotification::Kind::overscroll, over, true);
  }

  void dragEnd(double pointerVelocity) {
    dragging_ = false;
    const double v = toOffset(pointerVelocity);
    if (widget().props.pageSnapping) {
      const double page = currentPage();
      double target = std::round(page);
      if (v > kMinFlingVelocity) target = std::floor(page) + 1;
      if (v < -kMinFlingVelocity) target = std::ceil(page) - 1;
      animateToPage(target);
    } else if (std::abs(v) > kMinFlingVelocity) {
      // The run is clamped to the ends by the position.
      (void)position_->animateTo(position_->pixels() + v * kFlingTime, kFlingDuration,
                                 curves::easeOut);
    }
    notify(ScrollNotification::Kind::end, 0, true);
  }

  double currentPage() const {
    const double vp = position_->viewportDimension();
    return vp > 0 ? position_->pixels() / vp : 0;
  }
  void animateToPage(double page) {
    const double vp = position_->viewportDimension();
    if (vp <= 0) return;
    (void)position_->animateTo(page * vp, kPageAnimation, curves::easeOut);
  }

  void notify(ScrollNotification::Kind kind, double delta, bool dragging) {
    ScrollNotification n{
        .kind = kind,
        .axis = widget().props.axis,
        .reverse = widget().props.reverse,
        .dragging = dragging,
        .pixels = position_->pixels(),
        .minScrollExtent = position_->minScrollExtent(),
        .maxScrollExtent = position_->maxScrollExtent(),
        .viewportDimension = position_->viewportDimension(),
        .delta = delta,
    };
    context().visitAncestors([&](Element& e) {
      auto* listener = dynamic_cast<ScrollNotificationListenerState*>(e.state());
      return !(listener && listener->handle(n));
    });
  }

  std::shared_ptr<ScrollController> controller_{};
  std::shared_ptr<ScrollPosition> position_{};
  FocusNodePtr focusNode_{};
  std::optional<double> keyTarget_{};  // where the running key scroll goes
  bool dragging_ = false;
};

}  // namespace

std::unique_ptr<StateBase> ScrollNotificationListener::createState() const {
  return std::make_unique<ScrollNotificationListenerState>();
}

std::unique_ptr<StateBase> Scrollable::createState() const {
  return std::make_unique<ScrollableState>();
}

}  // namespace toolkit
