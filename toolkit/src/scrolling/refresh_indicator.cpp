/*
 * Pull-to-refresh wraps a child in a ScrollNotificationListener and follows vertical, non-reversed
 * scroll notifications through idle, dragging, armed and refreshing modes. Overscroll past the top
 * grows the pull, and pushing back shrinks it. The spinner disc slides down with the pull and
 * shows the pull's progress as an arc. Releasing once the pull reaches kRefreshTriggerDistance
 * starts a refresh: the arc turns on a repeating one-second animation until the future from
 * onRefresh completes. onScroll always returns false, so notifications keep going to outer
 * listeners.
 */
#include "toolkit/scrolling/refresh_indicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/painting/path.h"
#include "toolkit/painting/shadow.h"
#include "toolkit/scrolling/scrollable.h"
#include "toolkit/shell/animation.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/stack.h"

namespace toolkit {

namespace {

constexpr double kSpinnerDiameter = 40;
constexpr double kArcRadius = 10;
constexpr double kArcWidth = 2.5;
constexpr Duration kSpinPeriod = std::chrono::milliseconds(1000);

// A disc with an arc: a partial arc while pulled (how close the pull is to a refresh), a
// turning three-quarter arc while refreshing.
class RenderRefreshSpinner final : public RenderBox {
 public:
  void configure(Color arc, Color disc, double sweep, double rotation) {
    arc_ = arc;
    disc_ = disc;
    sweep_ = sweep;
    rotation_ = rotation;
    markNeedsPaint();
  }
  void paint(PaintingContext& context, Offset offset) override {
    Canvas& canvas = context.canvas();
    const Offset c = offset + Offset{size_.width / 2, size_.height / 2};
    // The radius comes from the smaller side, so non-square constraints still give a circle.
    const double r = std::min(size_.width, size_.height) / 2;
    const Rect bounds = Rect::fromLTWH(c.dx - r, c.dy - r, 2 * r, 2 * r);
    for (const BoxShadow& s : elevationShadows(2)) {
      canvas.drawShadow(RRect{bounds, BorderRadius::circular(r)}, s);
    }
    canvas.drawCircle(c, r, Paint{.color = disc_});
    if (sweep_ <= 0) return;
    Path arc;
    // The start angle is shifted a quarter turn back, so a zero rotation starts the arc at the
    // top.
    arc.arc(c, kArcRadius, rotation_ - std::numbers::pi / 2, sweep_);
    canvas.drawPath(arc, Paint{.color = arc_,
                               .style = PaintStyle::stroke,
                               .strokeWidth = kArcWidth,
                               .strokeCap = StrokeCap::round});
  }

 protected:
  void performLayout() override {
    // Asks for 40 by 40, limited to what the parent allows.
    size_ = constraints().constrain({kSpinnerDiameter, kSpinnerDiameter});
  }

 private:
  Color arc_{}, disc_{};
  double sweep_ = 0, rotation_ = 0;
};

class RefreshSpinner final : public LeafRenderObjectWidget {
 public:
  struct Props {
    Color arc{};
    Color disc{};
    double sweep = 0;
    double rotation = 0;
  };
  explicit RefreshSpinner(Props p) : LeafRenderObjectWidget(nullptr), props(p) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override {
    auto ro = std::make_unique<RenderRefreshSpinner>();
    updateRenderObject(context, *ro);
    return ro;
  }
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    static_cast<RenderRefreshSpinner&>(ro).configure(props.arc, props.disc, props.sweep,
                                                     props.rotation);
  }
};

class RefreshIndicatorState final : public State<RefreshIndicator> {
 public:
  void initState() override {
    spin_ =
        std::make_unique<AnimationController>(AnimationControllerOptions{.duration = kSpinPeriod});
    // Every animation tick rebuilds so the rotation follows the spin value; whenMounted keeps
    // ticks after unmount from calling setState.
    spin_->addListener(whenMounted([this] { setState(); }));
  }
  void dispose() override { spin_.reset(); }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    WidgetPtr listener = make<ScrollNotificationListener>({
        .onNotification = [this](const ScrollNotification& n) { return onScroll(n); },
        .child = p.child,
    });
    // Both branches return a Stack with the listener first, whatever the mode; idle just draws no
    // spinner.
    if (mode_ == Mode::idle) return make<Stack>({.fit = StackFit::expand, .children = {listener}});

    const ThemeData& theme = Theme::of(context);
    // Capped at 1, so pulling past the trigger distance no longer moves or grows the spinner; half
    // the trigger distance gives 0.5.
    const double progress = std::min(1.0, pull_ / kRefreshTriggerDistance);
    double top = p.displacement;
    double sweep = 1.5 * std::numbers::pi;
    double rotation = 0;
    if (mode_ == Mode::refreshing) {
      rotation = spin_->value() * 2 * std::numbers::pi;
    } else {
      // With displacement 40: progress 0 gives top -40 (hidden above), 0.5 gives 0, and 1 gives
      // 40, where a refreshing spinner also rests.
      top = -kSpinnerDiameter + progress * (p.displacement + kSpinnerDiameter);
      // The arc grows to 1.6π at full pull, while refreshing uses a fixed three-quarter arc of
      // 1.5π.
      sweep = progress * 1.6 * std::numbers::pi;
      rotation = progress * std::numbers::pi;
    }
    WidgetPtr spinner = make<RefreshSpinner>({
        .arc = p.color.value_or(theme.colorScheme.primary),
        .disc = p.backgroundColor.value_or(theme.colorScheme.surface),
        .sweep = sweep,
        .rotation = rotation,
    });
    return make<Stack>({
        .fit = StackFit::expand,
        .children = {listener, make<Positioned>({.left = 0.0,
                                                 .top = top,
                                                 .right = 0.0,
                                                 .child = make<Center>({.child = spinner})})},
    });
  }

 private:
  enum class Mode { idle, dragging, armed, refreshing };

  bool onScroll(const ScrollNotification& n) {
    if (n.axis != Axis::vertical || n.reverse || mode_ == Mode::refreshing) return false;
    using Kind = ScrollNotification::Kind;
    switch (n.kind) {
      case Kind::start:
        // Only a drag that starts at or above the top begins a pull.
        if (n.dragging && n.pixels <= n.minScrollExtent) setMode(Mode::dragging, 0);
        break;
      case Kind::overscroll:
        // A negative delta is overscroll past the top, so the pull grows by its size: pull 30 with
        // delta -10 gives 40. Wheel overscroll has dragging false and is ignored.
        if (n.dragging && n.delta < 0 && mode_ != Mode::idle) {
          const double pull = pull_ - n.delta;
          setMode(pull >= kRefreshTriggerDistance ? Mode::armed : Mode::dragging, pull);
        }
        break;
      case Kind::update:
        // Pushing back up first takes the pull away; then the content scrolls as usual.
        if (mode_ != Mode::idle && n.delta > 0) {
          // Pushing back eats the pull first: pull 20 with delta 25 leaves 0. Only once the
          // content has also left the top does the mode return to idle.
          const double pull = std::max(0.0, pull_ - n.delta);
          if (n.pixels > n.minScrollExtent && pull == 0) {
            setMode(Mode::idle, 0);
          } else {
            setMode(pull >= kRefreshTriggerDistance ? Mode::armed : Mode::dragging, pull);
          }
        }
        break;
      case Kind::end:
        // Releasing while armed starts the refresh; releasing with a smaller pull drops it.
        if (mode_ == Mode::armed) {
          startRefresh();
        } else if (mode_ != Mode::idle) {
          setMode(Mode::idle, 0);
        }
        break;
    }
    return false;
  }

  void setMode(Mode m, double pull) {
    // Skips a rebuild when neither mode nor pull changes.
    if (m == mode_ && pull == pull_) return;
    setState([&] {
      mode_ = m;
      pull_ = pull;
    });
  }

  void startRefresh() {
    // The pull is pinned at the trigger distance, and build places a refreshing spinner at the
    // displacement.
    setMode(Mode::refreshing, kRefreshTriggerDistance);
    spin_->repeat();
    if (!widget().props.onRefresh) {
      finishRefresh();
      return;
    }
    Future<void> refresh;
    try {
      refresh = widget().props.onRefresh();
    } catch (...) {
      finishRefresh();
      throw;
    }
    // A future without shared state gives nothing to wait on, so the refresh ends at once;
    // otherwise it ends when the future completes, if still mounted.
    if (!refresh.valid()) {
      finishRefresh();
      return;
    }
    (void)refresh.whenComplete(whenMounted([this] { finishRefresh(); }));
  }

  void finishRefresh() {
    spin_->stop();
    setMode(Mode::idle, 0);
  }

  Mode mode_ = Mode::idle;
  double pull_ = 0;
  std::unique_ptr<AnimationController> spin_{};
};

}  // namespace

std::unique_ptr<StateBase> RefreshIndicator::createState() const {
  return std::make_unique<RefreshIndicatorState>();
}

}  // namespace toolkit
