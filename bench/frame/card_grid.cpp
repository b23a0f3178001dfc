#include "card_grid.h"

#include <string>

#include "toolkit/painting/shadow.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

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
  TextStyleOverride title;
  title.fontSize = 16;
  title.weight = FontWeight::semiBold;
  title.color = Color(0xFF202124);
  TextStyleOverride subtitle;
  subtitle.fontSize = 13;
  subtitle.color = Color(0xFF5F6368);

  const std::string name = std::string(kNames[index % 10]) + ", " + std::to_string(20 + index % 15);
  const std::string line2 = std::to_string((index * 7 + generation) % 40 + 1) + " km away · seen " +
                            std::to_string((index + generation) % 59 + 1) + " min ago";

  BoxDecoration surface;
  surface.color = colors::white;
  surface.borderRadius = BorderRadius::circular(kRadius);
  surface.boxShadow = elevationShadows(3);

  return make<Container>({
      .decoration = surface,
      .width = width,
      .height = kCardHeight,
      .child = make<ClipRRect>({
          .borderRadius = BorderRadius::circular(kRadius),
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .children =
                  {
                      make<SizedBox>({
                          .height = kImageHeight,
                          .child = make<ColoredBox>({.color = Color(0xFFCFD8DC)}),
                      }),
                      make<Padding>({
                          .padding = EdgeInsets::fromLTRB(12, 10, 12, 0),
                          .child = make<Column>({
                              .crossAxisAlignment = CrossAxisAlignment::start,
                              .spacing = 4,
                              .children =
                                  {
                                      make<Text>({.data = name, .style = title, .maxLines = 1}),
                                      make<Text>({.data = line2,
                                                  .style = subtitle,
                                                  .overflow = TextOverflow::ellipsis,
                                                  .maxLines = 1}),
                                  },
                          }),
                      }),
                  },
          }),
      }),
  });
}

}  // namespace

WidgetPtr buildCardGrid(double width, int generation) {
  const double cardWidth = (width - kGap * (kColumns + 1)) / kColumns;
  WidgetList cards;
  cards.reserve(kCardCount);
  for (int i = 0; i < kCardCount; ++i)
    cards.push_back(card(i, cardWidth, generation));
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
                  .children = std::move(cards),
              }),
          }),
      }),
  });
}

}  // namespace bench
