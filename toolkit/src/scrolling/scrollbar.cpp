/*
 * Draws a scrollbar over a scroll view and turns presses and drags on its strip into scroll
 * offsets. ScrollbarTrack keeps the thumb's fraction along the track. While the content extent is
 * only estimated, it follows offsets step by step, and it also maps a fraction back to pixels.
 * RenderScrollbar listens to a ScrollPosition and feeds each move, less any correction, to the
 * track. It paints the thumb and track and claims pointer presses in its hot zone. ScrollbarState
 * fades the bar in on movement or hover and out after a delay, and drives drags and track paging
 * through callbacks the render object calls.
 */
#include "toolkit/scrolling/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "toolkit/async/timer.h"
#include "toolkit/shell/animation.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/widgets/pointer.h"

namespace toolkit {

using namespace scrollbar_metrics;

namespace {

// A press on the track pages by this share of the view, over this time.
constexpr double kPageFraction = 0.8;
constexpr Duration kPageDuration = std::chrono::milliseconds(100);
// Thumb and track opacities of the theme's on-surface colour.
constexpr double kThumbOpacity = 0.45;
constexpr double kActiveThumbOpacity = 0.65;
constexpr double kTrackOpacity = 0.06;
// Below this range (logical px) the content counts as fitting.
constexpr double kMinRange = 0.5;

// Scrollable distance between the two extents; zero or less means there is nothing to scroll.
double range(const ScrollPosition& p) {
  return p.maxScrollExtent() - p.minScrollExtent();
}

double mainOf(Axis axis, Offset o) {
  return axis == Axis::vertical ? o.dy : o.dx;
}

// Scales the colour's alpha by the opacity clamped to [0, 1], rounded: alpha 200 at 0.45 gives 90.
Color scaled(Color c, double opacity) {
  return c.withAlpha(int(std::lround(c.alpha() * std::clamp(opacity, 0.0, 1.0))));
}

}  // namespace

// ---- ScrollbarTrack -------------------------------------------------------------------------

void ScrollbarTrack::update(const ScrollPosition& p, double moved) {
  // With an exact extent, or at either end, the fraction is the plain ratio of offset to range.
  // Under an estimated extent the thumb instead moves by the share of the remaining way that the
  // offset covered, so a revised estimate does not make it jump.
  const double r = range(p);
  const double pixels = p.pixels();
  if (r <= 0) {
    fraction_ = 0;
    return;
  }
  if (!p.extentIsEstimated() || pixels >= p.maxScrollExtent() || pixels <= p.minScrollExtent()) {
    fraction_ = std::clamp((pixels - p.minScrollExtent()) / r, 0.0, 1.0);
    return;
  }
  const double before = pixels - moved;
  if (moved > 0) {
    // Forward: the thumb covers the same share of its remaining way as moved is of the offset's
    // remaining way. With fraction 0.5, before 100, max 300 and moved 50, the share is 50/200 =
    // 0.25, so the fraction becomes 0.5 + 0.5×0.25 = 0.625.
    const double remaining = p.maxScrollExtent() - before;
    fraction_ += (1 - fraction_) * (remaining > 0 ? std::min(1.0, moved / remaining) : 1.0);
  } else if (moved < 0) {
    // Backward, mirrored against the way already done: fraction 0.5, before 100, min 0 and moved
    // -25 give 0.5 − 0.5×0.25 = 0.375.
    const double done = before - p.minScrollExtent();
    fraction_ -= fraction_ * (done > 0 ? std::min(1.0, -moved / done) : 1.0);
  }
  // A thumb at an end while the offset is not (the estimate grew past it) could never move
  // again in that direction: it takes up the true ratio.
  if (fraction_ >= 1 || fraction_ <= 0) fraction_ = (pixels - p.minScrollExtent()) / r;
  fraction_ = std::clamp(fraction_, 0.0, 1.0);
}

double ScrollbarTrack::pixelsFor(const ScrollPosition& p, double fraction) const {
  // Inverse of update. With an exact extent this is a linear map. Under an estimate it
  // interpolates from the current offset towards the end on the requested side, in proportion to
  // how far the fraction lies from fraction_.
  fraction = std::clamp(fraction, 0.0, 1.0);
  const double min = p.minScrollExtent(), max = p.maxScrollExtent();
  if (fraction >= 1) return max;
  if (fraction <= 0) return min;
  if (!p.extentIsEstimated()) return min + fraction * (max - min);
  const double pixels = p.pixels();
  if (fraction > fraction_)
    return pixels + (fraction - fraction_) / (1 - fraction_) * (max - pixels);
  // Reached only when 0 < fraction < fraction_, so fraction_ is positive here.
  if (fraction < fraction_) return pixels - (fraction_ - fraction) / fraction_ * (pixels - min);
  return pixels;
}

// ---- RenderScrollbar ------------------------------------------------------------------------

RenderScrollbar::~RenderScrollbar() {
  // Drops the position listener, whose callback captures this, and leaves any arena a press
  // joined.
  listen(nullptr);
  if (arena_) arena_->removeMember(*this);
}

void RenderScrollbar::configure(std::shared_ptr<ScrollPosition> position, const Look& look,
                                Input input) {
  listen(std::move(position));
  if (!(look == look_)) {
    look_ = look;
    markChanged();
  }
  input_ = std::move(input);
}

void RenderScrollbar::listen(std::shared_ptr<ScrollPosition> p) {
  if (p == position_) return;
  if (position_) position_->removeListener(listenerId_);
  position_ = std::move(p);
  if (!position_) return;
  // A new position resets the baselines, so its first notification measures movement from now and
  // not from the previous position.
  lastPixels_ = position_->pixels();
  lastCorrection_ = position_->totalCorrection();
  track_.update(*position_, 0);
  listenerId_ = position_->addListener([this] { positionChanged(); });
  markChanged();
}

// Records that a repaint is already requested, so paint does not request another for the same
// change.
void RenderScrollbar::markChanged() {
  markedSincePaint_ = true;
  markNeedsOwnPaint();
}

void RenderScrollbar::positionChanged() {
  // Movement excludes corrections. Pixels +30 with totalCorrection +30 counts as moved 0, so
  // neither the thumb's estimated path nor the fade reacts to it.
  const double moved =
      (position_->pixels() - lastPixels_) - (position_->totalCorrection() - lastCorrection_);
  lastPixels_ = position_->pixels();
  lastCorrection_ = position_->totalCorrection();
  track_.update(*position_, moved);
  // A fully faded bar skips repaints on scroll.
  if (look_.opacity > 0) markChanged();
  if (input_.onPositionChanged) input_.onPositionChanged(moved);
}

double RenderScrollbar::visibleFraction() const {
  if (!position_ || !position_->hasContentDimensions()) return 0;
  const double r = range(*position_);
  // Share of the track the thumb takes: viewport 400 and range 1200 give 0.25. Zero hides the
  // thumb when the content nearly fits.
  if (r <= kMinRange) return 0;
  const double viewport = position_->viewportDimension();
  return viewport / (viewport + r);
}

double RenderScrollbar::thumbPosition() const {
  // The track follows offsets only through the listener; an exact extent is read afresh so
  // that a layout that just measured the content shows at once.
  double f = track_.fraction();
  if (position_ && !position_->extentIsEstimated() && range(*position_) > 0) {
    f = std::clamp((position_->pixels() - position_->minScrollExtent()) / range(*position_), 0.0,
                   1.0);
  }
  return look_.reverse ? 1 - f : f;
}

Rect RenderScrollbar::trackRect() const {
  // A strip kHotZone wide along the far edge: the right edge for vertical bars, the bottom edge
  // for horizontal ones.
  if (look_.axis == Axis::vertical)
    return Rect::fromLTWH(size_.width - kHotZone, 0, kHotZone, size_.height);
  return Rect::fromLTWH(0, size_.height - kHotZone, size_.width, kHotZone);
}

Rect RenderScrollbar::hotZone() const {
  return trackRect();
}

Rect RenderScrollbar::thumbRect() const {
  const bool vertical = look_.axis == Axis::vertical;
  const double mainSize = vertical ? size_.height : size_.width;
  const double track = std::max(0.0, mainSize - 2 * kMainAxisMargin);
  const double visible = visibleFraction();
  if (visible <= 0 || visible >= 1 || track <= 0) return {};
  // A track of 380 with visible 0.25 gives 95. The length is raised to kMinThumbLength when
  // shorter, but never beyond the track. The track left over is what thumbPosition spreads the
  // start across.
  const double length = std::clamp(track * visible, std::min(kMinThumbLength, track), track);
  const double start = kMainAxisMargin + (track - length) * thumbPosition();
  const double th = look_.thickness;
  if (vertical) return Rect::fromLTWH(size_.width - kCrossAxisMargin - th, start, th, length);
  return Rect::fromLTWH(start, size_.height - kCrossAxisMargin - th, length, th);
}

void RenderScrollbar::paint(PaintingContext& context, Offset offset) {
  RenderProxyBox::paint(context, offset);
  const Rect thumb = look_.opacity > 0 ? thumbRect() : Rect{};
  // The thumb follows the content's extent, which its position tells listeners only after the
  // frame that laid the content out: a thumb that moved unmarked marks the bar now, and the
  // frame repaints it in a further pass, not one frame late.
  if (!(thumb == paintedThumb_) && !markedSincePaint_) markNeedsOwnPaint();
  paintedThumb_ = thumb;
  // Cleared each paint, so the next thumb change without a preceding mark is caught.
  markedSincePaint_ = false;
  if (thumb.isEmpty()) return;
  Canvas& canvas = context.canvas();
  if (look_.trackVisible) {
    // The track is drawn only while the bar is active.
    canvas.drawRect(trackRect().shift(offset),
                    Paint{.color = scaled(look_.trackColor, look_.opacity)});
  }
  // Radius of half the thickness gives fully rounded ends.
  canvas.drawRRect(RRect{thumb.shift(offset), BorderRadius::circular(look_.thickness / 2)},
                   Paint{.color = scaled(look_.thumbColor, look_.opacity)});
}

bool RenderScrollbar::hitTest(HitTestResult& result, Offset position) {
  // The strip takes presses only while a thumb is shown.
  if (look_.interactive && !thumbRect().isEmpty() && hotZone().contains(position)) {
    // The bar is on top of the content: presses here scroll with the bar, not the content.
    result.add(*this, position);
    return true;
  }
  return RenderProxyBox::hitTest(result, position);
}

void RenderScrollbar::handleEvent(const PointerEvent& e, const HitTestEntry&,
                                  PointerDispatch& dispatch) {
  switch (e.kind) {
    case PointerEventKind::down: {
      // Touch and stylus always qualify; a mouse counts with no buttons reported or the primary
      // button held.
      const bool primary = e.deviceKind != PointerDeviceKind::mouse || e.buttons == 0 ||
                           (e.buttons & kPrimaryButton);
      // Only one pointer drives the bar at a time; any other press is left to the content.
      if (pointer_ >= 0 || !primary || !look_.interactive || !hotZone().contains(e.localPosition)) {
        return;
      }
      // Claimed at once: a scroll view or a tap around the bar must not take this press.
      arena_ = &dispatch.arena();
      arena_->add(e.device, *this);
      arena_->resolve(e.device, *this, true);
      // Remembered so that moves and ups from other devices are ignored.
      pointer_ = e.device;
      if (input_.onDown) input_.onDown(e.localPosition, e);
      break;
    }
    case PointerEventKind::move:
      if (e.device == pointer_ && input_.onMove) input_.onMove(e.localPosition);
      break;
    case PointerEventKind::up:
    case PointerEventKind::cancel:
      if (e.device == pointer_) {
        // -1 means no pointer is held, which lets the next press in.
        pointer_ = -1;
        if (input_.onEnd) input_.onEnd();
      }
      break;
    default:
      break;
  }
}

// Already won at the down event; nothing more to do.
void RenderScrollbar::acceptGesture(int) {}

// Losing the arena for the held pointer ends the interaction just as an up would.
void RenderScrollbar::rejectGesture(int pointer) {
  if (pointer != pointer_) return;
  pointer_ = -1;
  if (input_.onEnd) input_.onEnd();
}

// ---- Scrollbar ------------------------------------------------------------------------------

namespace {

// Passes the position, look and callbacks to a RenderScrollbar, configuring it again on each
// rebuild.
class ScrollbarBox final : public SingleChildRenderObjectWidget {
 public:
  ScrollbarBox(std::shared_ptr<ScrollPosition> position, RenderScrollbar::Look look,
               RenderScrollbar::Input input, WidgetPtr child)
      : SingleChildRenderObjectWidget(nullptr, std::move(child)),
        position_(std::move(position)),
        look_(look),
        input_(std::move(input)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override {
    auto ro = std::make_unique<RenderScrollbar>();
    updateRenderObject(context, *ro);
    return ro;
  }
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    static_cast<RenderScrollbar&>(ro).configure(position_, look_, input_);
  }

 private:
  std::shared_ptr<ScrollPosition> position_;
  RenderScrollbar::Look look_;
  RenderScrollbar::Input input_;
};

class ScrollbarState final : public State<Scrollbar> {
 public:
  // Each fade tick rebuilds, so the look's opacity follows the controller.
  void initState() override {
    fade_ = std::make_unique<AnimationController>(
        AnimationControllerOptions{.duration = kFadeDuration});
    fade_->addListener([this] {
      if (mounted()) setState();
    });
  }

  void dispose() override {
    // Stops the pending fade before the controller it would drive is released.
    fadeTimer_.cancel();
    fade_.reset();
  }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const ColorScheme& scheme = Theme::of(context).colorScheme;
    // Active while dragged or while the mouse is over the strip: a thicker, darker thumb with the
    // track shown.
    const bool active = dragging_ || hoverBar_;
    // Presses are taken only when the content can scroll and the bar is either showing or the
    // mouse is over the scroll view.
    RenderScrollbar::Look look{
        .axis = p.axis,
        .reverse = p.reverse,
        .thickness = active ? kHoverThickness : kThickness,
        .opacity = fade_ ? fade_->value() : 0,
        .trackVisible = active,
        .interactive = scrollable() && (fade_->value() > 0 || hoverContent_),
        .thumbColor = scaled(scheme.onSurface, active ? kActiveThumbOpacity : kThumbOpacity),
        .trackColor = scaled(scheme.onSurface, kTrackOpacity),
    };
    // The region wraps the whole scroll view, so hovering the content also reveals the bar. It is
    // non-opaque, so the content still gets hover events.
    return make<MouseRegion>({
        .onEnter = whenMounted([this](const PointerEvent& e) { hover(e.localPosition); }),
        .onExit = whenMounted([this](const PointerEvent&) { exit(); }),
        .onHover = whenMounted([this](const PointerEvent& e) { hover(e.localPosition); }),
        .opaque = false,
        .child = std::make_shared<ScrollbarBox>(
            p.position, look,
            RenderScrollbar::Input{
                .onDown =
                    whenMounted([this](Offset local, const PointerEvent&) { pointerDown(local); }),
                .onMove = whenMounted([this](Offset local) { pointerMove(local); }),
                .onEnd = whenMounted([this] { pointerEnd(); }),
                .onPositionChanged = whenMounted([this](double moved) { positionChanged(moved); }),
            },
            p.child),
    });
  }

 private:
  ScrollPosition* pos() const { return widget().props.position.get(); }

  bool scrollable() const {
    // Same kMinRange threshold as visibleFraction, so the bar takes input exactly when it has a
    // thumb.
    return pos() && pos()->hasContentDimensions() && range(*pos()) > kMinRange;
  }

  void positionChanged(double moved) {
    if (moved != 0) show();
    // A thumb held at an end keeps the offset there while the estimate is revised.
    if (dragging_ && (dragFraction_ >= 1 || dragFraction_ <= 0)) {
      const double end = dragFraction_ >= 1 ? pos()->maxScrollExtent() : pos()->minScrollExtent();
      if (pos()->pixels() != end) pos()->jumpTo(end);
    }
    // The content went from fitting to not (or back): the bar may take presses now.
    if (scrollable() != wasScrollable_) setState([&] { wasScrollable_ = scrollable(); });
  }

  // The thumb shows fully and fades after a while unless held.
  void show() {
    if (!scrollable()) return;
    // Also halts a fade-out that is already running.
    if (fade_->value() < 1 || fade_->isAnimating()) fade_->setValue(1);
    scheduleFade();
  }

  void scheduleFade() {
    // A new one-shot is assigned over the previous timer. When it fires, the bar fades only if it
    // is neither held nor hovered.
    fadeTimer_ = Timer::oneShot(kTimeToFade, whenMounted([this] {
                                  if (!dragging_ && !hoverBar_ && fade_->value() > 0)
                                    fade_->reverse();
                                }));
  }

  double mainOfLocal(Offset local) const { return mainOf(widget().props.axis, local); }

  RenderScrollbar* bar() const {
    // Looks below this element's render object, the mouse region's, for the RenderScrollbar. It
    // stays null before the bar is built.
    RenderScrollbar* found = nullptr;
    if (RenderObject* ro = static_cast<Element&>(const_cast<ScrollbarState*>(this)->context())
                               .renderObjectBelow()) {
      // The mouse region's child.
      ro->visitChildren(
          [&](RenderObject& child) { found = dynamic_cast<RenderScrollbar*>(&child); });
    }
    return found;
  }

  void hover(Offset local) {
    hoverContent_ = true;
    const RenderScrollbar* b = bar();
    const bool overBar = b && scrollable() && b->hotZone().contains(local);
    if (overBar != hoverBar_) setState([&] { hoverBar_ = overBar; });
    show();
  }

  void exit() {
    hoverContent_ = false;
    if (hoverBar_) setState([&] { hoverBar_ = false; });
    scheduleFade();
  }

  void pointerDown(Offset local) {
    const RenderScrollbar* b = bar();
    if (!b || !scrollable()) return;
    const Rect thumb = b->thumbRect();
    const bool vertical = widget().props.axis == Axis::vertical;
    const double at = mainOfLocal(local);
    const double thumbStart = vertical ? thumb.top : thumb.left;
    const double thumbEnd = vertical ? thumb.bottom : thumb.right;
    show();
    // A press on the thumb starts a drag. It records the pointer and thumb positions so that later
    // moves are measured from them.
    if (at >= thumbStart && at <= thumbEnd) {
      const double mainSize = vertical ? b->size().height : b->size().width;
      const double thumbLength = thumbEnd - thumbStart;
      setState([&] {
        dragging_ = true;
        dragStart_ = at;
        dragStartPosition_ = b->thumbPosition();
        // Travel is the track length left beside the thumb: a 380 track with a 95 thumb gives 285.
        dragTravel_ = std::max(0.0, mainSize - 2 * kMainAxisMargin - thumbLength);
        dragFraction_ = b->track().fraction();
      });
      return;
    }
    // Towards the press, a page at a time.
    const double visual = at < thumbStart ? -1 : 1;
    const double direction = widget().props.reverse ? -visual : visual;
    const double page = pos()->viewportDimension() * kPageFraction;
    (void)pos()->animateTo(pos()->pixels() + direction * page, kPageDuration, curves::easeInOut);
  }

  void pointerMove(Offset local) {
    if (!dragging_ || dragTravel_ <= 0) return;
    // Start 0.2, with the pointer moved 57 over a travel of 285: 0.2 + 0.2 = 0.4, clamped to [0,
    // 1].
    const double visual =
        std::clamp(dragStartPosition_ + (mainOfLocal(local) - dragStart_) / dragTravel_, 0.0, 1.0);
    // Converts the visual position back to a track fraction. positionChanged also reads this to
    // keep a thumb held at an end pinned there.
    dragFraction_ = widget().props.reverse ? 1 - visual : visual;
    const RenderScrollbar* b = bar();
    // pixelsFor mirrors how update moves the thumb under an estimated extent, so the thumb stays
    // under the pointer.
    if (b) pos()->jumpTo(b->track().pixelsFor(*pos(), dragFraction_));
  }

  void pointerEnd() {
    if (!dragging_) return;
    // The rebuild drops the active look; the fade then runs on its timer.
    setState([&] { dragging_ = false; });
    scheduleFade();
  }

  bool wasScrollable_ = false;
  std::unique_ptr<AnimationController> fade_{};
  Timer fadeTimer_{};
  bool hoverContent_ = false;  // the mouse is over the scroll view
  bool hoverBar_ = false;      // ... and over the bar's strip
  bool dragging_ = false;
  double dragStart_ = 0;          // main-axis pointer position where the drag began
  double dragStartPosition_ = 0;  // the thumb's visual position then
  double dragTravel_ = 0;         // how far the thumb can move along the track
  double dragFraction_ = 0;       // the track fraction the drag asks for
};

}  // namespace

std::unique_ptr<StateBase> Scrollbar::createState() const {
  return std::make_unique<ScrollbarState>();
}

}  // namespace toolkit
