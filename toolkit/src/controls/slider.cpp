/*
 * Implements Slider and RangeSlider by turning each into a SliderCore with one or two values,
 * wrapping their callbacks so they convert back. SliderCoreState paints the track, active segment,
 * step marks, thumbs, halo and value label in a PaintBox. The PaintBox is wrapped in a Listener
 * for drags, a MouseRegion for hover and a Focus for arrow keys. Pointer and key input work on
 * values_, a copy refreshed from props at the start of each press or key, snapped to divisions and
 * reported through onChanged, with onChangeStart and onChangeEnd around it. The slider counts as
 * enabled only while onChanged is set.
 */
#include "toolkit/controls/slider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "paint_box.h"
#include "toolkit/input/keys.h"
#include "toolkit/shell/theme.h"
#include "toolkit/widgets/rendering/box.h"
#include "toolkit/widgets/widgets/pointer.h"

namespace toolkit {

namespace {

constexpr double kTrackInset = 24;  // room for the thumb and its halo at the ends
constexpr double kThumbRadius = 10;
constexpr double kHeight = 48;

using Values = std::vector<double>;

// values holds one entry for a Slider and two (start then end) for a RangeSlider; labels are
// indexed like values.
struct CoreProps {
  Values values{};
  double min = 0;
  double max = 1;
  std::optional<int> divisions{};
  std::vector<std::string> labels{};
  std::function<void(const Values&)> onChanged{};
  std::function<void(const Values&)> onChangeStart{};
  std::function<void(const Values&)> onChangeEnd{};
  SliderColors colors{};
  FocusNodePtr focusNode{};
  bool autofocus = false;
};

// One or two thumbs on a track; Slider and RangeSlider translate their values into it.
class SliderCore final : public StatefulWidget {
 public:
  explicit SliderCore(CoreProps p) : StatefulWidget(nullptr), props(std::move(p)) {}
  const CoreProps props;
  std::unique_ptr<StateBase> createState() const override;
};

class SliderCoreState final : public State<SliderCore> {
 public:
  void initState() override {
    // A node is created only when the caller supplies none; node() prefers the caller's node.
    if (!widget().props.focusNode) ownNode_ = makeFocusNode({.debugLabel = "slider"});
  }

  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const ColorScheme& scheme = Theme::of(context).colorScheme;
    const bool on = enabled();
    Color active = p.colors.activeColor.value_or(scheme.primary);
    Color inactive = p.colors.inactiveColor.value_or(active.withOpacity(0.24));
    Color thumb = p.colors.thumbColor.value_or(active);
    // Disabled colours replace any custom colours.
    if (!on) {
      active = thumb = scheme.onSurface.withOpacity(0.38);
      inactive = scheme.onSurface.withOpacity(0.12);
    }
    // onPrimary is used both for the value label text and for step marks that lie inside the
    // active segment.
    const Color labelText = scheme.onPrimary;

    // Thumbs are painted from props, not from values_, so they move only when the parent passes
    // back the reported values.
    std::vector<double> fractions;
    for (double v : p.values)
      fractions.push_back(fractionOf(v));
    std::string label;
    // A label is shown only while dragging, and only when the active thumb has a matching label
    // entry.
    if (dragging_ && active_ >= 0 && size_t(active_) < p.labels.size()) label = p.labels[active_];
    const bool halo = on && (dragging_ || focused_ || hovered_);
    const int divisions = p.divisions.value_or(0);
    // active_ is -1 before any press, so the first thumb is highlighted until another one is
    // chosen.
    const int highlighted = dragging_ || focused_ ? std::max(active_, 0) : -1;

    WidgetPtr box = make<controls_detail::PaintBox>(
        {.size = {kInfinity, kHeight}, .painter = [=](Canvas& canvas, Size size) {
           // Keeps right no smaller than left, so narrow boxes get an empty track instead of a
           // reversed one, e.g. width 300 gives 24..276.
           const double left = kTrackInset, right = std::max(left, size.width - kTrackInset);
           const double y = size.height / 2;
           const auto xAt = [&](double f) { return left + (right - left) * f; };
           const bool range = fractions.size() == 2;
           // A single slider's active segment runs from the track start to the thumb; a range runs
           // between its thumbs.
           const double a = range ? xAt(fractions[0]) : left;
           const double b = xAt(fractions.back());
           canvas.drawRRect(
               RRect{Rect{left - 2, y - 2, right + 2, y + 2}, BorderRadius::circular(2)},
               Paint{.color = inactive});
           canvas.drawRRect(RRect{Rect{a - 3, y - 3, b + 3, y + 3}, BorderRadius::circular(3)},
                            Paint{.color = active});
           // Step marks only while they stay apart enough to read as marks.
           if (divisions > 0 && (right - left) / divisions >= 8) {
             for (int i = 0; i <= divisions; ++i) {
               const double x = xAt(double(i) / divisions);
               // A half-pixel tolerance makes marks that lie under a thumb count as inside.
               const bool inside = x >= a - 0.5 && x <= b + 0.5;
               canvas.drawCircle(
                   {x, y}, 1,
                   Paint{.color = inside ? labelText.withOpacity(0.54) : active.withOpacity(0.54)});
             }
           }
           for (size_t i = 0; i < fractions.size(); ++i) {
             const Offset c{xAt(fractions[i]), y};
             if (halo && int(i) == highlighted) {
               canvas.drawCircle(c, kThumbRadius * 2, Paint{.color = active.withOpacity(0.12)});
             }
             canvas.drawShadow(
                 RRect{Rect{c.dx - kThumbRadius, c.dy - kThumbRadius, c.dx + kThumbRadius,
                            c.dy + kThumbRadius},
                       BorderRadius::circular(kThumbRadius)},
                 BoxShadow{.color = Color(0x33000000), .offset = {0, 1}, .blurRadius = 2});
             canvas.drawCircle(c, kThumbRadius, Paint{.color = thumb});
           }
           if (!label.empty() && highlighted >= 0) {
             Paragraph text(label, ParagraphStyle{.style = {.fontSize = 12,
                                                            .weight = FontWeight::medium,
                                                            .color = labelText},
                                                  .maxLines = 1});
             text.layout(kInfinity);
             // The pill is at least 28 px wide, padded 8 px per side and 24 px tall; its centre
             // sits 8 px plus half its height above the thumb's top.
             const double w = std::max(28.0, text.longestLine() + 16), h = 24;
             const Offset c{xAt(fractions[size_t(highlighted)]), y - kThumbRadius - 8 - h / 2};
             canvas.drawRRect(RRect{Rect{c.dx - w / 2, c.dy - h / 2, c.dx + w / 2, c.dy + h / 2},
                                    BorderRadius::circular(h / 2)},
                              Paint{.color = active});
             canvas.drawParagraph(text, {c.dx - text.longestLine() / 2, c.dy - text.height() / 2});
           }
         }});

    // Opaque hit testing lets presses anywhere on the 48 px strip start a drag, not only on
    // painted parts.
    box = make<Listener>({.onPointerDown = [this](const PointerEvent& e) { pointerDown(e); },
                          .onPointerMove = [this](const PointerEvent& e) { pointerMove(e); },
                          .onPointerUp = [this](const PointerEvent&) { pointerUp(); },
                          .onPointerCancel = [this](const PointerEvent&) { pointerUp(); },
                          .behavior = HitTestBehavior::opaque,
                          .child = box});
    box = make<MouseRegion>({.onEnter = [this](const PointerEvent&) { setHovered(true); },
                             .onExit = [this](const PointerEvent&) { setHovered(false); },
                             .cursor = on ? MouseCursor::click : MouseCursor::defer,
                             .opaque = false,
                             .child = box});
    // When disabled, the slider cannot take focus and its key handler ignores keys.
    return make<Focus>({.focusNode = node(),
                        .autofocus = p.autofocus,
                        .canRequestFocus = on,
                        .onKey = [this](const KeyEvent& e) { return key(e); },
                        .onFocusChange =
                            [this](bool f) {
                              if (mounted()) setState([&] { focused_ = f; });
                            },
                        .debugLabel = "slider",
                        .child = box});
  }

 private:
  bool enabled() const { return bool(widget().props.onChanged); }
  FocusNodePtr node() const {
    return widget().props.focusNode ? widget().props.focusNode : ownNode_;
  }

  double span() const { return widget().props.max - widget().props.min; }
  double fractionOf(double v) const {
    // Maps a value to 0..1 of the track, e.g. min 0, max 10, v 2.5 gives 0.25; a zero or negative
    // span maps everything to 0.
    return span() > 0 ? std::clamp((v - widget().props.min) / span(), 0.0, 1.0) : 0.0;
  }
  // Clamps, rounds to the nearest division and maps back to a value, e.g. 4 divisions, fraction
  // 0.6 gives round(2.4)/4 = 0.5, which is 5 for min 0 and max 10.
  double snap(double fraction) const {
    const auto& p = widget().props;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (p.divisions && *p.divisions > 0) {
      fraction = std::round(fraction * *p.divisions) / *p.divisions;
    }
    return p.min + fraction * span();
  }
  // Uses the same 24 px inset as the painter; the result can fall outside 0..1, which snap clamps,
  // and is 0 without a laid-out box or a positive track.
  double fractionAt(double x) const {
    const RenderBox* box = context().findRenderObject();
    const double width = box ? box->size().width : 0;
    const double track = width - 2 * kTrackInset;
    return track > 0 ? (x - kTrackInset) / track : 0;
  }

  // Clamps each prop value into [min, max] through fractionOf before a gesture starts from it.
  Values currentValues() const {
    Values v = widget().props.values;
    for (double& x : v)
      x = widget().props.min + fractionOf(x) * span();
    return v;
  }

  // Puts thumb `index` at `value` (keeping a range in order) and reports a change.
  void moveThumb(int index, double value) {
    Values next = values_;
    next[size_t(index)] = value;
    // A range thumb stops at the other thumb, e.g. {3, 7} with index 0 moved to 8 gives {7, 7}.
    if (next.size() == 2) {
      if (index == 0) next[0] = std::min(next[0], next[1]);
      if (index == 1) next[1] = std::max(next[1], next[0]);
    }
    // No callback fires when snapping leaves the value where it was.
    if (next == values_) return;
    values_ = std::move(next);
    if (auto cb = widget().props.onChanged) cb(values_);
  }

  void pointerDown(const PointerEvent& e) {
    // Ignores presses when disabled, a second press during a drag, and presses without the primary
    // button.
    if (!enabled() || dragging_ || !(e.buttons & kPrimaryButton)) return;
    values_ = currentValues();
    const double f = fractionAt(e.localPosition.dx);
    active_ = 0;
    if (values_.size() == 2) {
      const double d0 = std::abs(f - fractionOf(values_[0]));
      const double d1 = std::abs(f - fractionOf(values_[1]));
      // Overlapping thumbs: the side the press is on decides which one moves.
      active_ = d1 < d0 || (d1 == d0 && f > fractionOf(values_[1])) ? 1 : 0;
    }
    // Moves from other devices are ignored for the rest of the drag.
    pointer_ = e.device;
    setState([&] { dragging_ = true; });
    node()->requestFocus();
    if (auto cb = widget().props.onChangeStart) cb(values_);
    // onChangeStart may unmount the slider, so nothing more runs after that.
    if (!mounted()) return;
    // The press itself jumps the chosen thumb to the pressed point.
    moveThumb(active_, snap(f));
  }

  void pointerMove(const PointerEvent& e) {
    if (!dragging_ || e.device != pointer_) return;
    moveThumb(active_, snap(fractionAt(e.localPosition.dx)));
  }

  void pointerUp() {
    if (!dragging_) return;
    setState([&] { dragging_ = false; });
    // onChangeEnd receives the last values reported through onChanged.
    if (auto cb = widget().props.onChangeEnd) cb(values_);
  }

  bool key(const KeyEvent& e) {
    if (!enabled() || e.kind == KeyEventKind::up) return false;
    double direction = 0;
    if (e.keyCode == keys::right || e.keyCode == keys::up) direction = 1;
    if (e.keyCode == keys::left || e.keyCode == keys::down) direction = -1;
    if (direction == 0) return false;
    const auto& p = widget().props;
    // One key step is one division, or 5% of the span without divisions, e.g. fraction 0.5 becomes
    // 0.55; snap clamps at the ends.
    const double step = p.divisions && *p.divisions > 0 ? 1.0 / *p.divisions : 0.05;
    values_ = currentValues();
    // Keys move the thumb last pressed, or the first when none has been pressed.
    const int index = std::max(active_, 0);
    // Each key press is reported as a complete start, change and end cycle, with mounted checks
    // since any callback may unmount the slider.
    if (auto cb = p.onChangeStart) cb(values_);
    if (!mounted()) return true;
    moveThumb(index, snap(fractionOf(values_[size_t(index)]) + direction * step));
    if (!mounted()) return true;
    if (auto cb = widget().props.onChangeEnd) cb(values_);
    return true;
  }

  void setHovered(bool h) {
    if (mounted() && hovered_ != h) setState([&] { hovered_ = h; });
  }

  FocusNodePtr ownNode_;
  Values values_;
  int active_ = -1;
  int pointer_ = -1;
  bool dragging_ = false;
  bool focused_ = false;
  bool hovered_ = false;
};

std::unique_ptr<StateBase> SliderCore::createState() const {
  return std::make_unique<SliderCoreState>();
}

}  // namespace

WidgetPtr Slider::build(BuildContext&) const {
  CoreProps core{.values = {props.value},
                 .min = props.min,
                 .max = props.max,
                 .divisions = props.divisions,
                 .labels = {props.label},
                 .colors = props.colors,
                 .focusNode = props.focusNode,
                 .autofocus = props.autofocus};
  // Callbacks are wrapped only when set, so enabled() still sees an unset onChanged as disabled.
  if (props.onChanged) core.onChanged = [cb = props.onChanged](const Values& v) { cb(v[0]); };
  if (props.onChangeStart) {
    core.onChangeStart = [cb = props.onChangeStart](const Values& v) { cb(v[0]); };
  }
  if (props.onChangeEnd) core.onChangeEnd = [cb = props.onChangeEnd](const Values& v) { cb(v[0]); };
  return make<SliderCore>(std::move(core));
}

WidgetPtr RangeSlider::build(BuildContext&) const {
  // An end below the start is raised to it, e.g. {6, 2} becomes {6, 6}, so the core always gets an
  // ordered pair.
  CoreProps core{.values = {props.values.start, std::max(props.values.start, props.values.end)},
                 .min = props.min,
                 .max = props.max,
                 .divisions = props.divisions,
                 .labels = {props.labels.start, props.labels.end},
                 .colors = props.colors,
                 .focusNode = props.focusNode,
                 .autofocus = props.autofocus};
  const auto pair = [](const Values& v) { return RangeValues{v[0], v[1]}; };
  if (props.onChanged) {
    core.onChanged = [cb = props.onChanged, pair](const Values& v) { cb(pair(v)); };
  }
  if (props.onChangeStart) {
    core.onChangeStart = [cb = props.onChangeStart, pair](const Values& v) { cb(pair(v)); };
  }
  if (props.onChangeEnd) {
    core.onChangeEnd = [cb = props.onChangeEnd, pair](const Values& v) { cb(pair(v)); };
  }
  return make<SliderCore>(std::move(core));
}

}  // namespace toolkit
