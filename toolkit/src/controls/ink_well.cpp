/*
 * Makes any child tappable and paints hover, focus and press feedback over it as a translucent
 * InkOverlay layer. InkWellState keeps hover, focus and pressed flags plus an animation controller
 * whose value fades the press layer in and out, with each tick triggering a rebuild. Raw pointer
 * events drive the press highlight, while a GestureDetector decides taps and long presses. A
 * MouseRegion tracks hover, and a Focusable reports focus and keyboard activation. When neither
 * onTap nor onLongPress is set, only the MouseRegion and the Focusable wrap the overlay.
 */
#include "toolkit/controls/ink_well.h"

#include <algorithm>

#include "paint_box.h"
#include "toolkit/shell/animation.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/pointer.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace {

// Opacities of the content colour for each state layer.
constexpr double kHoverOpacity = 0.08;
// Focus outranks hover: when both apply, build uses the larger of the two opacities.
constexpr double kFocusOpacity = 0.12;
constexpr double kPressedOpacity = 0.16;

class InkWellState final : public State<InkWell> {
 public:
  void initState() override {
    press_ = std::make_unique<AnimationController>(
        AnimationControllerOptions{.duration = widget().props.highlightDuration});
    // Every animation tick rebuilds, so build reads the current press value.
    press_->addListener([this] {
      if (mounted()) setState();
    });
  }

  void didUpdateWidget(const InkWell& old) override {
    (void)old;
    // Keeps the fade length in step with the current widget's highlightDuration.
    press_->setDuration(widget().props.highlightDuration);
    if (!enabled()) {
      // A well disabled mid-press or under the mouse must not keep its highlight.
      hovered_ = false;
      pressed_ = false;
      press_->setValue(0);
    }
  }

  // Destroys the controller together with the listener it holds.
  void dispose() override { press_.reset(); }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const bool on = enabled();
    const Color base = p.overlayColor.value_or(DefaultTextStyle::of(context).style.color);

    double alpha = 0;
    if (on && hovered_) alpha = kHoverOpacity;
    if (on && focused_) alpha = std::max(alpha, kFocusOpacity);
    // The opacity is scaled by the base's own opacity. An opaque base gives 0.08 on hover and 0.12
    // on focus; a transparent base gives no hover or focus tint at all.
    Color overlay = base.withOpacity(alpha * base.opacity());
    const double pressed = press_->value();
    if (on && pressed > 0) {
      const Color layer = p.highlightColor.value_or(base.withOpacity(kPressedOpacity));
      // For example, a 0.08 hover layer under a fully pressed 0.16 layer blends to opacity 0.16 +
      // 0.08 × 0.84 ≈ 0.227.
      overlay = blend(overlay, layer.withOpacity(layer.opacity() * pressed));
    }

    WidgetPtr content = make<controls_detail::InkOverlay>({.color = overlay,
                                                           .borderRadius = p.borderRadius,
                                                           .circle = p.circle,
                                                           .radius = p.radius,
                                                           .child = p.child});
    if (on) {
      GestureDetector::Props g{
          .onTap = [this] { tapped(); }, .behavior = HitTestBehavior::opaque, .child = content};
      // A long press first ends the press highlight, then calls the handler of the widget current
      // at that moment.
      if (p.onLongPress) {
        g.onLongPress = [this] {
          release();
          if (auto cb = widget().props.onLongPress) cb();
        };
      }
      content = make<GestureDetector>(std::move(g));
      // The highlight follows the raw pointer: the tap itself is only decided at release when
      // something else (a scroll view) also wants the press, and waiting would show nothing.
      content =
          make<Listener>({.onPointerDown =
                              [this](const PointerEvent& e) {
                                // Only the primary button starts a press highlight, and onTapDown
                                // fires at the same moment.
                                if (e.buttons & kPrimaryButton) pressDown(e.position);
                              },
                          .onPointerMove =
                              [this](const PointerEvent& e) {
                                // Moving beyond the touch slop from the down point ends the press,
                                // so the highlight fades out.
                                if (pressed_ && (e.position - downAt_).distance() > kTouchSlop)
                                  release();
                              },
                          .onPointerUp = [this](const PointerEvent&) { release(); },
                          .onPointerCancel = [this](const PointerEvent&) { release(); },
                          .child = content});
    }
    // Hover is tracked even while disabled, but build ignores it then. A disabled well defers the
    // cursor instead of showing the click cursor.
    content = make<MouseRegion>({.onEnter = [this](const PointerEvent&) { hover(true); },
                                 .onExit = [this](const PointerEvent&) { hover(false); },
                                 .cursor = on ? MouseCursor::click : MouseCursor::defer,
                                 .opaque = false,
                                 .child = content});
    // Keyboard activation calls onTap directly, without the press fade. Focus is refused while
    // disabled or when canRequestFocus is false.
    return make<Focusable>({.focusNode = p.focusNode,
                            .enabled = on && p.canRequestFocus,
                            .autofocus = p.autofocus,
                            .onActivate =
                                [this] {
                                  if (auto cb = widget().props.onTap) cb();
                                },
                            .onFocusChange =
                                [this](bool f) {
                                  if (mounted()) setState([&] { focused_ = f; });
                                },
                            .child = content});
  }

 private:
  // Either callback makes the well active; with neither, it draws no overlay and skips the pointer
  // and gesture handling.
  bool enabled() const { return bool(widget().props.onTap) || bool(widget().props.onLongPress); }

  static Color blend(Color under, Color over) {
    // Source-over compositing: the result opacity is the top layer plus whatever shows through it,
    // and each channel is the opacity-weighted average, rounded to the nearest integer.
    const double a = over.opacity() + under.opacity() * (1 - over.opacity());
    // Two fully transparent layers give transparent, which also avoids dividing by zero.
    if (a <= 0) return colors::transparent;
    auto mix = [&](int u, int o) {
      return int((o * over.opacity() + u * under.opacity() * (1 - over.opacity())) / a + 0.5);
    };
    return Color::fromARGB(int(a * 255 + 0.5), mix(under.red(), over.red()),
                           mix(under.green(), over.green()), mix(under.blue(), over.blue()));
  }

  void pressDown(Offset at) {
    downAt_ = at;
    pressed_ = true;
    press_->forward();
    if (auto cb = widget().props.onTapDown) cb();
  }
  void release() {
    // Guards against a second release, since pointer up, cancel, leaving the slop, a tap and a
    // long press can all arrive for one press.
    if (!pressed_) return;
    pressed_ = false;
    press_->reverse();
  }
  void tapped() {
    release();
    // The callback may pop the route holding this well (destroying this state and the widget
    // holding the callback), so it runs from a copy and nothing of this state is used after.
    if (auto cb = widget().props.onTap) cb();
  }
  void hover(bool h) {
    // Ignores repeated enter or exit events and events after unmounting; onHover fires only on a
    // real change.
    if (!mounted() || hovered_ == h) return;
    setState([&] { hovered_ = h; });
    if (auto cb = widget().props.onHover) cb(h);
  }

  // Runs from 0 to 1 over highlightDuration on press and back to 0 on release.
  std::unique_ptr<AnimationController> press_;
  // Position where the press started; the touch-slop distance is measured from it.
  Offset downAt_{};
  bool pressed_ = false;
  bool hovered_ = false;
  bool focused_ = false;
};

}  // namespace

std::unique_ptr<StateBase> InkWell::createState() const {
  return std::make_unique<InkWellState>();
}

}  // namespace toolkit
