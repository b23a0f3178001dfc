/*
 * Builds Switch, Checkbox, Radio and RadioTile on AnimatedToggle. The state of AnimatedToggle
 * starts its animation controller at the target and, when a rebuild brings a new target, animates
 * there over 150 ms with ease-in-out. Every tick rebuilds, and build hands the current progress t
 * to the control's painter inside a PaintBox. The PaintBox is wrapped in a circular InkWell only
 * when a tap handler is set. Each control resolves its colours from props or the theme, fades them
 * when it has no callback, and blends its off and on looks by t; taps only report the new value,
 * so a control moves only when its parent passes that value back.
 */
#include "toolkit/controls/toggles.h"

#include "paint_box.h"
#include "toggle_core.h"
#include "toolkit/controls/ink_well.h"
#include "toolkit/shell/animation.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/text.h"

namespace toolkit {

namespace controls_detail {
namespace {

constexpr auto kToggleDuration = std::chrono::milliseconds(150);

class AnimatedToggleState final : public State<AnimatedToggle> {
 public:
  void initState() override {
    // Starting at the target means the first frame shows the final look with no animation.
    progress_ = std::make_unique<AnimationController>(
        AnimationControllerOptions{.duration = kToggleDuration, .value = widget().props.target});
    progress_->addListener([this] {
      if (mounted()) setState();
    });
  }
  void didUpdateWidget(const AnimatedToggle& old) override {
    // Only a changed target animates; other prop changes just rebuild with the current t.
    if (old.props.target != widget().props.target) {
      progress_->animateTo(widget().props.target, kToggleDuration, curves::easeInOut);
    }
  }
  void dispose() override { progress_.reset(); }

  WidgetPtr build(BuildContext&) override {
    const auto& p = widget().props;
    WidgetPtr box = make<PaintBox>(
        {.size = p.size,
         .painter = [painter = p.painter, t = progress_->value()](Canvas& c, Size s) {
           if (painter) painter(c, s, t);
         }});
    // Without onTap there is no InkWell, so focusNode and autofocus go unused.
    if (!p.onTap) return box;
    return make<InkWell>({.onTap = p.onTap,
                          .circle = true,
                          .radius = p.inkRadius,
                          .overlayColor = p.overlayColor,
                          .focusNode = p.focusNode,
                          .autofocus = p.autofocus,
                          .child = box});
  }

 private:
  std::unique_ptr<AnimationController> progress_;
};

}  // namespace

std::unique_ptr<StateBase> AnimatedToggle::createState() const {
  return std::make_unique<AnimatedToggleState>();
}

}  // namespace controls_detail

namespace {

using controls_detail::AnimatedToggle;

Color lerp(Color a, Color b, double t) {
  // Blends each channel with rounding, e.g. 0 to 255 at t=0.5 gives int(127.5+0.5) = 128.
  auto mix = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
  return Color::fromARGB(mix(a.alpha(), b.alpha()), mix(a.red(), b.red()),
                         mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Scales the existing opacity rather than replacing it, e.g. 0.6 becomes 0.228 when disabled.
Color faded(Color c, bool enabled) {
  return enabled ? c : c.withOpacity(c.opacity() * 0.38);
}

// interactive decides whether the radio takes taps itself; enabled only controls the fading, so a
// tile's radio can look enabled while its row takes the taps.
WidgetPtr radioVisual(BuildContext& context, const RadioLook& look, bool interactive,
                      bool enabled) {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const Color active = faded(look.activeColor.value_or(scheme.primary), enabled);
  const Color idle = faded(scheme.onSurface.withOpacity(0.6), enabled);
  return make<AnimatedToggle>(
      {.target = look.selected ? 1.0 : 0.0,
       .size = {40, 40},
       .painter =
           [active, idle](Canvas& canvas, Size size, double t) {
             const Offset c{size.width / 2, size.height / 2};
             // The outer radius is 10 px, or less in boxes under 22 px; the 2 px ring is drawn at
             // outer-1 so it stays inside that radius.
             const double outer = std::min(10.0, size.shortestSide() / 2 - 1);
             canvas.drawCircle(c, outer - 1,
                               Paint{.color = lerp(idle, active, t),
                                     .style = PaintStyle::stroke,
                                     .strokeWidth = 2});
             // The inner dot grows to half the outer radius, 5 px in the 40 px box, as t reaches
             // 1.
             if (t > 0) canvas.drawCircle(c, outer * 0.5 * t, Paint{.color = active});
           },
       .onTap = interactive ? look.onSelect : nullptr,
       .inkRadius = 20.0,
       .overlayColor = look.selected ? active : scheme.onSurface,
       .focusNode = look.focusNode,
       .autofocus = look.autofocus});
}

// Reads the build context for radioVisual from a builder.
class RadioWidget final : public StatelessWidget {
 public:
  struct Props {
    RadioLook look{};
    bool interactive = true;
  };
  explicit RadioWidget(Props p) : StatelessWidget(nullptr), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override {
    // A radio is enabled exactly when it has an onSelect handler.
    return radioVisual(context, props.look, props.interactive, bool(props.look.onSelect));
  }
};

class RadioTileWidget final : public StatelessWidget {
 public:
  explicit RadioTileWidget(RadioTileLook look) : StatelessWidget(nullptr), look_(std::move(look)) {}
  WidgetPtr build(BuildContext& context) const override {
    const ThemeData& theme = Theme::of(context);
    const bool enabled = bool(look_.radio.onSelect);
    TextStyle title = theme.textTheme.bodyLarge;
    title.color = faded(theme.colorScheme.onSurface, enabled);
    if (look_.dense) title.fontSize = 13;
    TextStyle subtitle = theme.textTheme.bodyMedium;
    subtitle.color = faded(theme.colorScheme.onSurface.withOpacity(0.7), enabled);

    WidgetList texts;
    if (look_.title)
      texts.push_back(make<DefaultTextStyle>({.style = title, .child = look_.title}));
    if (look_.subtitle) {
      texts.push_back(make<DefaultTextStyle>({.style = subtitle, .child = look_.subtitle}));
    }
    // A minimum height of 48 px when dense or 56 px otherwise.
    WidgetPtr row = make<ConstrainedBox>(
        {.constraints = {.minHeight = look_.dense ? 48.0 : 56.0},
         .child = make<Padding>(
             {.padding = EdgeInsets::fromLTRB(8, 4, 16, 4),
              .child = make<Row>(
                  {.spacing = 8,
                   .children = {
                       make<RadioWidget>({.look = look_.radio, .interactive = false}),
                       make<Expanded>(
                           {.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                   .crossAxisAlignment = CrossAxisAlignment::start,
                                                   .children = std::move(texts)})})}})})});
    row = make<InkWell>({.onTap = look_.radio.onSelect,
                         .overlayColor = theme.colorScheme.onSurface,
                         .focusNode = look_.radio.focusNode,
                         .autofocus = look_.radio.autofocus,
                         .child = row});
    // The tile colour is painted behind the ink well.
    if (look_.tileColor) row = make<ColoredBox>({.color = *look_.tileColor, .child = row});
    return row;
  }

 private:
  RadioTileLook look_;
};

}  // namespace

WidgetPtr buildRadio(RadioLook look) {
  return make<RadioWidget>(RadioWidget::Props{.look = std::move(look)});
}

WidgetPtr buildRadioTile(RadioTileLook look) {
  return make<RadioTileWidget>(std::move(look));
}

WidgetPtr Switch::build(BuildContext& context) const {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const bool enabled = bool(props.onChanged);
  const Color trackOn = faded(props.activeColor.value_or(scheme.primary), enabled);
  const Color thumbOn = faded(props.activeThumbColor.value_or(scheme.onPrimary), enabled);
  const Color trackOff =
      faded(props.inactiveTrackColor.value_or(scheme.surfaceContainerHighest), enabled);
  const Color thumbOff =
      faded(props.inactiveThumbColor.value_or(scheme.onSurface.withOpacity(0.6)), enabled);
  const Color outline = faded(scheme.onSurface.withOpacity(0.5), enabled);

  std::function<void()> onTap;
  // The handler reports the opposite of the value seen at build time.
  if (enabled) onTap = [cb = props.onChanged, v = props.value] { cb(!v); };
  return make<AnimatedToggle>(
      {.target = props.value ? 1.0 : 0.0,
       .size = {60, 40},
       .painter =
           [=](Canvas& canvas, Size size, double t) {
             // The track is at most 52 by 32 px and centred, e.g. 4 px margins on each side of a
             // 60 by 40 box.
             const double w = std::min(52.0, size.width), h = std::min(32.0, size.height);
             const Rect track = Rect::fromLTWH((size.width - w) / 2, (size.height - h) / 2, w, h);
             const RRect shape{track, BorderRadius::circular(h / 2)};
             canvas.drawRRect(shape, Paint{.color = lerp(trackOff, trackOn, t)});
             // The outline fades out as t rises and is skipped once t reaches 1.
             if (t < 1) {
               canvas.drawRRect(RRect{track.deflate(1), BorderRadius::circular(h / 2 - 1)},
                                Paint{.color = outline.withOpacity(outline.opacity() * (1 - t)),
                                      .style = PaintStyle::stroke,
                                      .strokeWidth = 2});
             }
             // The thumb grows as it slides to the on side.
             const double radius = h / 4 + (h * 3 / 8 - h / 4) * t;
             // Thumb centres run between the centres of the track's rounded ends, e.g. 24 and 36
             // px for a 52 px track starting at x 4 with h 32, while the radius grows from 8 to
             // 12.
             const double x0 = track.left + h / 2, x1 = track.right - h / 2;
             canvas.drawCircle({x0 + (x1 - x0) * t, track.center().dy}, radius,
                               Paint{.color = lerp(thumbOff, thumbOn, t)});
           },
       .onTap = onTap,
       .inkRadius = 20.0,
       .overlayColor = props.value ? trackOn : scheme.onSurface,
       .focusNode = props.focusNode,
       .autofocus = props.autofocus});
}

WidgetPtr Checkbox::build(BuildContext& context) const {
  const ColorScheme& scheme = Theme::of(context).colorScheme;
  const bool enabled = bool(props.onChanged);
  const Color fill = faded(props.activeColor.value_or(scheme.primary), enabled);
  const Color check = faded(props.checkColor.value_or(scheme.onPrimary), enabled);
  const Color border =
      faded(props.borderColor.value_or(scheme.onSurface.withOpacity(0.6)), enabled);

  std::function<void()> onTap;
  if (enabled) onTap = [cb = props.onChanged, v = props.value] { cb(!v); };
  return make<AnimatedToggle>(
      {.target = props.value ? 1.0 : 0.0,
       .size = {40, 40},
       .painter =
           [=](Canvas& canvas, Size size, double t) {
             // An 18 px box, or smaller in tighter boxes, centred in the control.
             const double side = std::min(18.0, size.shortestSide());
             const Rect box =
                 Rect::fromLTWH((size.width - side) / 2, (size.height - side) / 2, side, side);
             const RRect shape{box, BorderRadius::circular(2)};
             // The border fades out while the fill and check mark fade in with t, so at the ends
             // only one of them is drawn.
             if (t < 1) {
               canvas.drawRRect(RRect{box.deflate(1), BorderRadius::circular(1)},
                                Paint{.color = border.withOpacity(border.opacity() * (1 - t)),
                                      .style = PaintStyle::stroke,
                                      .strokeWidth = 2});
             }
             if (t > 0) {
               canvas.drawRRect(shape, Paint{.color = fill.withOpacity(fill.opacity() * t)});
               Path mark;
               // The check mark's points are fractions of the box side, so the mark scales with
               // the box.
               mark.moveTo(box.left + side * 0.22, box.top + side * 0.52);
               mark.lineTo(box.left + side * 0.42, box.top + side * 0.72);
               mark.lineTo(box.left + side * 0.80, box.top + side * 0.30);
               canvas.drawPath(mark, Paint{.color = check.withOpacity(check.opacity() * t),
                                           .style = PaintStyle::stroke,
                                           .strokeWidth = 2,
                                           .strokeCap = StrokeCap::round,
                                           .strokeJoin = StrokeJoin::round});
             }
           },
       .onTap = onTap,
       .inkRadius = 20.0,
       .overlayColor = props.value ? fill : scheme.onSurface,
       .focusNode = props.focusNode,
       .autofocus = props.autofocus});
}

}  // namespace toolkit
