/*
 * Builds a synthetic grid of photo cards for frame benchmarks, in two forms. One is laid out at
 * full height and clipped to the window; the other sits in a scroll view driven by the caller's
 * controller. Both share one card list, with each card sized so that kColumns cards and their gaps
 * fill the given width. The generation number changes every card's subtitle, so each rebuild
 * produces new strings.
 */
#include "card_grid.h"

#include <string>

#include "photo_card.h"
#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/stack.h"

namespace bench {

using namespace toolkit;

namespace {

constexpr double kGap = 16;
constexpr double kCardHeight = 196;
constexpr double kImageHeight = 120;
constexpr double kRadius = 12;

const char* const kNames[] = {"Somchai", "Dara",  "Emily",  "Kanya", "Sokha",
                              "Lucas",   "Niran", "Chenda", "Mai",   "Arun"};

WidgetPtr card(int index, double width, int generation) {
  // Cycles the ten names and ages 20 to 34: index 12 gives "Emily, 32".
  const std::string name = std::string(kNames[index % 10]) + ", " + std::to_string(20 + index % 15);
  // Distance runs from 1 to 40 and minutes from 1 to 59, both shifted by generation. Index 2 at
  // generation 1 gives "16 km away · seen 4 min ago".
  const std::string line2 = std::to_string((index * 7 + generation) % 40 + 1) + " km away · seen " +
                            std::to_string((index + generation) % 59 + 1) + " min ago";
  return gallery::photoCard({.width = width,
                             .height = kCardHeight,
                             .photoHeight = kImageHeight,
                             .radius = kRadius,
                             .elevation = 3,
                             .title = name,
                             .subtitle = line2});
}

WidgetList cards(double width, int generation) {
  // Removes kColumns + 1 gaps: the two outer paddings plus the spacings between columns. With
  // width 500 and 3 columns, each card is (500 - 64) / 3, about 145.3.
  const double cardWidth = (width - kGap * (kColumns + 1)) / kColumns;
  WidgetList out;
  out.reserve(kCardCount);
  for (int i = 0; i < kCardCount; ++i)
    out.push_back(card(i, cardWidth, generation));
  return out;
}

}  // namespace

WidgetPtr buildCardGrid(double width, int generation) {
  // The grid is taller than the window, as a scrolled screen is: it gets the window's width and
  // unbounded height, and the window clips it.
  return make<ColoredBox>({
      .color = Color(0xFFF1F3F4),
      .child = make<UnconstrainedBox>({
          .constrainedAxis = Axis::horizontal,
          .alignment = Alignment::topCenter(),
          .clip = true,
          .child = make<Padding>({
              .padding = EdgeInsets::all(kGap),
              .child = make<Wrap>({
                  .spacing = kGap,
                  .runSpacing = kGap,
                  .children = cards(width, generation),
              }),
          }),
      }),
  });
}

// Always uses generation 0. The scroll view supplies the padding and the bounded viewport, while
// card widths still come from the full width passed in.
WidgetPtr buildScrollingCardGrid(double width, std::shared_ptr<ScrollController> controller) {
  return make<ColoredBox>({
      .color = Color(0xFFF1F3F4),
      .child = make<SingleChildScrollView>({
          .padding = EdgeInsets::all(kGap),
          .controller = std::move(controller),
          .child = make<Wrap>({
              .spacing = kGap,
              .runSpacing = kGap,
              .children = cards(width, 0),
          }),
      }),
  });
}

}  // namespace bench
