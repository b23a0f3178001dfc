/*
 * Draws circular and linear progress indicators. Each indicator's state inherits from
 * IndeterminateState, which owns a repeating 1.4 s clock only while props.value is empty and
 * rebuilds on every tick. On each build, phase() and the resolved colours are captured by value
 * into a PaintBox painter. With a value, the painter draws a fixed fraction of the ring or bar.
 * Without one, it derives the arc angles or the bar position from the phase t in 0..1.
 */
#include "toolkit/controls/progress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "paint_box.h"
#include "toolkit/shell/animation.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"

namespace toolkit {

namespace {

constexpr double kPi = std::numbers::pi;

// Runs a 0..1 clock again and again while the indicator has no value.
template <class W>
class IndeterminateState : public State<W> {
 protected:
  // Called on init and on every widget update, so the clock exists exactly when value is empty:
  // switching to indeterminate starts it and switching back drops it.
  void initState() override { sync(); }
  void didUpdateWidget(const W&) override { sync(); }
  void dispose() override { clock_.reset(); }
  // Without a clock, phase() returns 0, so determinate painters never see a moving t.
  double phase() const { return clock_ ? clock_->value() : 0; }

 private:
  void sync() {
    const bool indeterminate = !this->widget().props.value.has_value();
    if (indeterminate && !clock_) {
      clock_ = std::make_unique<AnimationController>(
          AnimationControllerOptions{.duration = std::chrono::milliseconds(1400)});
      clock_->addListener([this] {
        // The mounted check stops a tick that arrives after unmount from calling setState.
        if (this->mounted()) this->setState();
      });
      clock_->repeat();
    } else if (!indeterminate && clock_) {
      clock_.reset();
    }
  }
  std::unique_ptr<AnimationController> clock_;
};

class CircularState final : public IndeterminateState<CircularProgressIndicator> {
 public:
  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const Color color = p.color.value_or(Theme::of(context).colorScheme.primary);
    const std::optional<Color> track = p.backgroundColor;
    const std::optional<double> value = p.value;
    const double stroke = p.strokeWidth;
    const double t = phase();
    return make<controls_detail::PaintBox>(
        {.size = {p.size, p.size}, .painter = [=](Canvas& canvas, Size size) {
           // Insets the radius by half the stroke so the ring stays inside the box, e.g. a 36 px
           // box with a 4 px stroke gives radius 16; boxes no wider than the stroke draw nothing.
           const double radius = (size.shortestSide() - stroke) / 2;
           if (radius <= 0) return;
           const Offset c{size.width / 2, size.height / 2};
           const Paint ring{.color = color,
                            .style = PaintStyle::stroke,
                            .strokeWidth = stroke,
                            .strokeCap = value ? StrokeCap::butt : StrokeCap::round};
           if (track) {
             canvas.drawCircle(
                 c, radius,
                 Paint{.color = *track, .style = PaintStyle::stroke, .strokeWidth = stroke});
           }
           // An angle of -pi/2 starts the arc at the top of the ring.
           double start = -kPi / 2, sweep = 0;
           if (value) {
             // Out-of-range values are clamped, e.g. 0.25 gives a quarter turn (pi/2) and 1.7 a
             // full ring.
             sweep = 2 * kPi * std::clamp(*value, 0.0, 1.0);
           } else {
             // The arc grows and shrinks while the whole ring turns.
             sweep = kPi * (0.1 + 1.4 * (0.5 - 0.5 * std::cos(2 * kPi * t)));
             // Worked: at t=0 the sweep is 0.1pi and the offset 0; at t=0.5 the sweep is 1.5pi and
             // the offset 1.5pi; at t=1 the offset reaches 3pi+pi=4pi, two full turns, so the loop
             // restarts at the same angle.
             start += 2 * kPi * t * 1.5 + (t < 0.5 ? 0 : kPi * (2 * t - 1));
           }
           // A value of 0 gives a zero sweep, so only the optional track is drawn.
           if (sweep <= 0) return;
           Path arc;
           arc.arc(c, radius, start, sweep);
           canvas.drawPath(arc, ring);
         }});
  }
};

class LinearState final : public IndeterminateState<LinearProgressIndicator> {
 public:
  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const Color color = p.color.value_or(Theme::of(context).colorScheme.primary);
    // The default track is the bar colour at 24% opacity.
    const Color track = p.backgroundColor.value_or(color.withOpacity(0.24));
    const std::optional<double> value = p.value;
    const double t = phase();
    return make<controls_detail::PaintBox>(
        {.size = {kInfinity, p.minHeight}, .painter = [=](Canvas& canvas, Size size) {
           canvas.drawRect(Rect::fromOffsetSize({}, size), Paint{.color = track});
           double from = 0, to = 0;
           if (value) {
             to = size.width * std::clamp(*value, 0.0, 1.0);
           } else {
             // A bar a third of the width sweeping across and off the far edge.
             const double bar = size.width / 3;
             // Worked, for width 300: bar 100; t=0 gives -100..0 (hidden), t=0.5 gives 100..200,
             // and t=1 gives 300..400 (past the far edge).
             from = -bar + (size.width + bar) * t;
             to = from + bar;
           }
           // Clamping to the box trims a bar that is partly off either edge; an empty result draws
           // nothing.
           from = std::clamp(from, 0.0, size.width);
           to = std::clamp(to, 0.0, size.width);
           if (to > from) canvas.drawRect(Rect{from, 0, to, size.height}, Paint{.color = color});
         }});
  }
};

}  // namespace

std::unique_ptr<StateBase> CircularProgressIndicator::createState() const {
  return std::make_unique<CircularState>();
}

std::unique_ptr<StateBase> LinearProgressIndicator::createState() const {
  return std::make_unique<LinearState>();
}

}  // namespace toolkit
