// The benchmark's screen: a 3-column grid of 60 cards, each a rounded, shadowed surface with an
// image placeholder and two lines of text, as a people-nearby screen shows them.
#pragma once

#include <memory>

#include "toolkit/scrolling/scroll_controller.h"
#include "toolkit/widgets/framework/widget.h"

namespace bench {

inline constexpr int kCardCount = 60;
inline constexpr int kColumns = 3;

// The whole screen for a window `width` logical pixels wide. `generation` changes the second
// line of every card (as a refreshed "distance / last seen" would), so that a new generation
// re-lays out text while an equal one only rebuilds.
toolkit::WidgetPtr buildCardGrid(double width, int generation);

// The same cards in a vertical scroll view that `controller` moves (a wheel step moves every
// card, so a scrolled frame repaints the whole view).
toolkit::WidgetPtr buildScrollingCardGrid(double width,
                                          std::shared_ptr<toolkit::ScrollController> controller);

}  // namespace bench
