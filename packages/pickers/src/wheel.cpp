/*
 * WheelState draws the Wheel's items as absolutely positioned rows in a clipped stack that is
 * visibleItems rows tall, with the selected item in the highlighted middle band. It turns scroll
 * notches, taps and vertical drags into calls to onSelected. Its only state is drag_, the live
 * offset while a drag is in progress. The selected index itself comes from props, so the wheel
 * moves only when its parent rebuilds it with the index it was given.
 */
#include "wheel.h"

#include <algorithm>
#include <cmath>

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/pointer.h"
#include "toolkit/widgets/widgets/stack.h"

namespace packages::pickers::detail {

using namespace toolkit;

namespace {

class WheelState final : public State<Wheel> {
 public:
  WidgetPtr build(BuildContext& context) override {
    const auto& p = widget().props;
    const ThemeData& theme = Theme::of(context);
    const int count = static_cast<int>(p.items.size());
    // Keeps selected inside the items. With no items this gives 0, and the row loop then builds
    // nothing.
    const int selected = std::clamp(p.selected, 0, std::max(0, count - 1));
    // half is the number of rows shown above and below the middle. With visibleItems 5 and
    // itemExtent 40, half is 2, the height is 200 and the band starts at 80.
    const int half = p.visibleItems / 2;
    const double height = p.itemExtent * p.visibleItems;
    const double centreTop = p.itemExtent * half;

    WidgetList children;
    // The band marking the selected row.
    children.push_back(
        make<Positioned>(
            {
                .left = 0,
                .top = centreTop,
                .right = 0,
                .height = p.itemExtent,
                .child =
                    make<Container>({.decoration =
                                         BoxDecoration{
                                             .color = theme.colorScheme.primary.withOpacity(0.08),
                                             .border = Border{.top = {theme.dividerColor, 1},
                                                              .bottom = {theme.dividerColor, 1}},
                                         }}),
            }));
    // shift is the number of whole rows the drag has moved. The window of built rows is shifted
    // the other way, with one spare row on each side, so rows entering view mid-drag are drawn.
    // Example: drag_ -80 at extent 40 gives shift -2, so rows selected-1 through selected+5 are
    // built.
    const int shift = static_cast<int>(std::round(drag_ / p.itemExtent));
    for (int i = selected - half - 1 - shift; i <= selected + half + 1 - shift; ++i) {
      if (i < 0 || i >= count) continue;
      // Each row sits (i - selected) rows from the band, plus the live drag offset.
      const double top = centreTop + (i - selected) * p.itemExtent + drag_;
      // distance is measured in rows from the band. Opacity drops 0.3 per row, with a floor of
      // 0.15, so a row two rows away gets 0.4. Only a row within half a row of the centre is bold.
      const double distance = std::abs(top - centreTop) / p.itemExtent;
      TextStyleOverride style = p.style;
      style.color =
          theme.colorScheme.onSurface.withOpacity(std::clamp(1.0 - 0.3 * distance, 0.15, 1.0));
      if (distance < 0.5) style.weight = FontWeight::bold;
      children.push_back(make<Positioned>({
          .left = 0,
          .top = top,
          .right = 0,
          .height = p.itemExtent,
          .child = make<Center>(
              {.child = make<Text>(
                   {.data = p.items[i], .style = style, .softWrap = false, .maxLines = 1})}),
      }));
    }

    return make<Listener>({
        .onPointerScroll =
            [this](const PointerEvent& e) {
              // Each scroll event moves exactly one row whatever its size: scrolling down selects
              // the next item.
              if (e.scrollDelta.dy != 0)
                turnTo(widget().props.selected + (e.scrollDelta.dy > 0 ? 1 : -1));
            },
        .child = make<GestureDetector>({
            .onTapUp =
                [this, half](const TapDetails& d) {
                  // row is the tapped row counted from the top. Subtracting half gives the offset
                  // from the middle, so with 5 rows, tapping the top row selects selected-2.
                  const int row =
                      static_cast<int>(std::floor(d.localPosition.dy / widget().props.itemExtent));
                  turnTo(widget().props.selected + row - half);
                },
            .onVerticalDragUpdate =
                [this](const DragUpdateDetails& d) {
                  const auto& props = widget().props;
                  const int n = static_cast<int>(props.items.size());
                  // Not past either end by more than a row's worth of give.
                  const double most = props.selected * props.itemExtent + props.itemExtent / 2;
                  const double least =
                      -(n - 1 - props.selected) * props.itemExtent - props.itemExtent / 2;
                  setState([&] { drag_ = std::clamp(drag_ + d.delta.dy, least, most); });
                },
            .onVerticalDragEnd =
                [this](const DragEndDetails&) {
                  // An upward (negative) drag moves to later items: drag_ -80 at extent 40 gives
                  // steps -2 and selects selected+2.
                  const int steps = static_cast<int>(std::round(drag_ / widget().props.itemExtent));
                  // The offset is cleared before turnTo, so the rows recentre on the current
                  // selection until the parent rebuilds with the new index. If the parent keeps
                  // the old index, the wheel snaps back.
                  setState([&] { drag_ = 0; });
                  turnTo(widget().props.selected - steps);
                },
            .behavior = HitTestBehavior::opaque,
            .child = make<SizedBox>(
                {.height = height,
                 .child = make<Stack>(
                     {.fit = StackFit::expand, .clip = true, .children = std::move(children)})}),
        }),
    });
  }

 private:
  // Does nothing for an empty list. Clamps index to the items and calls onSelected only when the
  // index differs from props.selected and a callback is set.
  void turnTo(int index) {
    const auto& p = widget().props;
    if (p.items.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(p.items.size()) - 1);
    if (index != p.selected && p.onSelected) p.onSelected(index);
  }

  double drag_ = 0;  // how far the rows follow the pointer during a drag, down positive
};

}  // namespace

// Each mounted Wheel gets its own WheelState, so drag_ is never shared between wheels.
std::unique_ptr<StateBase> Wheel::createState() const {
  return std::make_unique<WheelState>();
}

}  // namespace packages::pickers::detail
