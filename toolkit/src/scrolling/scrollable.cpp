#include "toolkit/scrolling/scrollable.h"

#include <cmath>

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

struct ScrollInput {
  std::function<void(double mainDelta)> onWheel{};
  std::function<void()> onDragStart{};
  std::function<void(double mainDelta)> onDragUpdate{};
  std::function<void(double mainVelocity)> onDragEnd{};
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

class ScrollableState final : public State<Scrollable> {
 public:
  void initState() override {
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
    return make<ScrollInputBox>({
        .axis = p.axis,
        .enabled = p.physics != ScrollPhysics::never,
        .verticalWheel = p.pageSnapping,
        .input =
            {
                .onWheel = whenMounted([this](double d) { wheel(d); }),
                .onDragStart = whenMounted([this] { dragStart(); }),
                .onDragUpdate = whenMounted([this](double d) { dragUpdate(d); }),
                .onDragEnd = whenMounted([this](double v) { dragEnd(v); }),
            },
        .child = p.viewportBuilder ? p.viewportBuilder(context, position_) : nullptr,
    });
  }

 private:
  // Input deltas are in pointer terms (positive: down / right); offsets grow away from the
  // leading edge, which for a reversed view is the bottom (right).
  double toOffset(double pointerDelta) const {
    return widget().props.reverse ? pointerDelta : -pointerDelta;
  }

  void wheel(double delta) {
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
