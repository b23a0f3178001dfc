/*
 * Builds the two scrolling contents the scroll benchmark moves: a list of two-line rows and a
 * three-column grid of coloured cards. Each hands the toolkit's list or grid view an index-driven
 * builder, so the view calls row(i) or card(i) for the index it needs. An item's look depends on
 * its index alone, so the same index always yields an equal widget. tint supplies the colour for
 * both.
 */
#include "scroll_content.h"

#include <string>

#include "toolkit/scrolling/scroll_view.h"
#include "toolkit/widgets/widgets.h"

namespace bench {

using namespace toolkit;

namespace {

// Cycles a five-colour palette by index, shared by rows and cards; i = 7 gives 7 % 5 = 2, the
// third colour.
Color tint(int i) {
  static const Color palette[] = {Color(0xFF2884DF), Color(0xFF4CAF50), Color(0xFFFF9800),
                                  Color(0xFFF44336), Color(0xFF9C27B0)};
  return palette[i % 5];
}

// One list row: a 40x40 tinted circle, then an expanded column with a bold title and a grey
// subtitle, each kept to one line. The subtitle's number is i * 7 % 1000, so row 150 shows 50
// (1050 % 1000), and the texts repeat every 1000 rows.
WidgetPtr row(int i) {
  return make<Container>({
      .padding = EdgeInsets::symmetric(16, 8),
      .child = make<Row>({
          .spacing = 16,
          .children =
              {
                  make<Container>({.decoration = BoxDecoration{.color = tint(i),
                                                               .shape = BoxShape::circle},
                                   .width = 40.0,
                                   .height = 40.0}),
                  make<Expanded>({.child = make<Column>({
                                      .crossAxisAlignment = CrossAxisAlignment::start,
                                      .children =
                                          {
                                              make<Text>({.data = "Conversation " + std::to_string(i),
                                                          .style = {.fontSize = 16.0,
                                                                    .weight = FontWeight::bold},
                                                          .maxLines = 1}),
                                              make<Text>({.data = "Last message in thread " +
                                                                  std::to_string(i * 7 % 1000) +
                                                                  ", sent a while ago",
                                                          .style = {.fontSize = 14.0,
                                                                    .color = Color(0x99000000)},
                                                          .maxLines = 1}),
                                          },
                                  })}),
              },
      }),
  });
}

// One grid card: a tinted rectangle clipped to its 8 px corner radius, with name and city in white
// at its bottom left inside 10 px padding. The min-size column keeps the text block only as tall
// as its two lines, so Align can place it at the bottom. The city number is i % 97, so card 100
// shows City 3.
WidgetPtr card(int i) {
  return make<Container>(
      {
          .decoration = BoxDecoration{.color = tint(i), .borderRadius = BorderRadius::circular(8)},
          .margin = EdgeInsets::all(4),
          .clip = true,
          .child =
              make<Align>(
                  {
                      .alignment = Alignment::bottomLeft(),
                      .child =
                          make<Padding>(
                              {
                                  .padding = EdgeInsets::all(10),
                                  .child =
                                      make<Column>(
                                          {
                                              .mainAxisSize = MainAxisSize::min,
                                              .crossAxisAlignment = CrossAxisAlignment::start,
                                              .children =
                                                  {
                                                      make<Text>(
                                                          {.data = "Member " + std::to_string(i),
                                                           .style = {.fontSize = 18.0, .weight = FontWeight::bold, .color = colors::white},
                                                           .maxLines = 1}),
                                                      make<Text>(
                                                          {.data = "City " + std::to_string(i % 97),
                                                           .style = {.fontSize = 16.0, .color = colors::white},
                                                           .maxLines = 1}),
                                                  },
                                          }),
                              }),
                  }),
      });
}

}  // namespace

// count sets how far the list reaches: 10,000 rows in the benchmark, 100 in a smoke run.
WidgetPtr buildRowList(int count) {
  return make<ListView>({
      .itemCount = count,
      .itemBuilder = [](BuildContext&, int i) { return row(i); },
  });
}

// Cards fill three columns at aspect ratio 0.6; each card's 4 px margin sits inside its cell, so
// neighbouring cards are 8 px apart.
WidgetPtr buildCardGrid(int count) {
  return make<GridView>({
      .crossAxisCount = 3,
      .childAspectRatio = 0.6,
      .itemCount = count,
      .itemBuilder = [](BuildContext&, int i) { return card(i); },
  });
}

}  // namespace bench
