// Painting through the widget tree: pixels land where layout put the boxes, effects apply,
// and the device pixel ratio scales everything. Also renders a sample scene to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace toolkit {
namespace {

using testing_support::box;
using testing_support::Harness;

// Only left and top are set, so the child keeps its own size.
WidgetPtr at(double left, double top, WidgetPtr child) {
  return make<Positioned>({.left = left, .top = top, .child = std::move(child)});
}

TEST(toolkit_widgets_paint, BoxesPaintWhereLayoutPutsThem) {
  // At ratio 1 the 100x100 bitmap's pixel coordinates equal logical coordinates.
  Harness h({100, 100});
  h.pump(make<Stack>(
      {.children = {
           at(10, 10, make<ColoredBox>({.color = colors::red, .child = box(20, 20)})),
           at(50, 10,
              make<Opacity>(
                  {.opacity = 0.5,
                   .child = make<ColoredBox>({.color = colors::black, .child = box(20, 20)})})),
           at(10, 50,
              make<ClipOval>(
                  {.child = make<ColoredBox>({.color = colors::blue, .child = box(30, 30)})})),
           at(50, 50,
              make<DecoratedBox>({.decoration = {.color = colors::green, .shape = BoxShape::circle},
                                  .child = box(30, 30)}))}}));
  const Bitmap& b = h.bitmap();
  // (20,20) lies inside the red square spanning 10..30.
  EXPECT_EQ(b.colorAt(20, 20), colors::red);
  EXPECT_EQ(b.colorAt(5, 5), colors::white);  // the background
  // Half-opacity black blended over the white background is compared within a tolerance of 2 per
  // channel rather than exactly.
  EXPECT_TRUE(colorsNear(b.colorAt(60, 20), Color(0xFF808080), 2));
  // (25,65) is the centre of the oval's 10..40 by 50..80 square.
  EXPECT_EQ(b.colorAt(25, 65), colors::blue);
  // (11,51) is inside the clip's bounding square but outside the inscribed oval.
  EXPECT_EQ(b.colorAt(11, 51), colors::white);  // clipped corner
  EXPECT_EQ(b.colorAt(65, 65), colors::green);
  // The corner of the circle's square lies outside the circle, so the background shows.
  EXPECT_EQ(b.colorAt(51, 51), colors::white);  // outside the circle
}

TEST(toolkit_widgets_paint, DevicePixelRatioScalesPainting) {
  // A 50x50 logical window at ratio 2 gives a 100x100 bitmap.
  Harness h({50, 50}, 2);
  h.pump(make<Align>({.alignment = Alignment::topLeft(),
                      .child = make<ColoredBox>({.color = colors::red, .child = box(10, 10)})}));
  ASSERT_EQ(h.bitmap().width(), 100);
  // The 10 logical pixel square covers device pixels 0..19, so 19 is its last red column and 21
  // lies beyond it.
  EXPECT_EQ(h.bitmap().colorAt(19, 19), colors::red);
  EXPECT_EQ(h.bitmap().colorAt(21, 21), colors::white);
  // Layout stays in logical pixels.
  EXPECT_EQ(h.binding().renderView()->size(), (Size{50, 50}));
}

TEST(toolkit_widgets_paint, SampleSceneRendersToPng) {
  // 360x240 logical at ratio 1.5 is 540x360 device pixels.
  Harness h({360, 240}, 1.5);
  // Each card is 150 wide with padding 10; the stretched column gives the gradient header and both
  // text lines the card's inner width.
  auto card = [](const char* title, Color color) {
    return make<Container>(
        {.padding = EdgeInsets::all(10),
         .decoration = BoxDecoration{.color = colors::white,
                                     .border = Border::all(Color(0xFFDDDDDD), 1),
                                     .borderRadius = BorderRadius::circular(12),
                                     .boxShadow = elevationShadows(4)},
         .width = 150,
         .child = make<Column>(
             {.crossAxisAlignment = CrossAxisAlignment::stretch,
              .spacing = 6,
              .children = {make<Container>({.decoration = BoxDecoration{
                                                .gradient = BoxGradient{.begin = Alignment::topLeft(),
                                                                        .end = Alignment::bottomRight(),
                                                                        .colors = {color, color.withOpacity(0.3)},
                                                                        .stops = {}},
                                                .borderRadius = BorderRadius::only(8, 8, 0, 0)},
                                            .height = 60}),
                           make<Text>({.data = title, .style = {.fontSize = 16, .weight = FontWeight::bold}}),
                           make<Text>({.data = "A second line that is too long to fit",
                                       .style = {.color = colors::grey},
                                       .overflow = TextOverflow::ellipsis,
                                       .maxLines = 1})}})});
  };
  // `clip = false` on the second card's stack lets the badge, placed at -6,-6, paint outside the
  // card.
  h.pump(make<ColoredBox>(
      {.color = Color(0xFFF2F2F7),
       .child = make<Padding>(
           {.padding = EdgeInsets::all(20),
            .child = make<Row>(
                {.mainAxisAlignment = MainAxisAlignment::spaceEvenly,
                 .crossAxisAlignment = CrossAxisAlignment::start,
                 .children = {
                     card("Bangkok", colors::orange),
                     make<Stack>(
                         {.clip = false,
                          .children = {card("Phnom Penh", colors::blue),
                                       make<Positioned>(
                                           {.top = -6,
                                            .right = -6,
                                            .child = make<Container>(
                                                {.alignment = Alignment::center(),
                                                 .decoration = BoxDecoration{.color = colors::red,
                                                                             .shape =
                                                                                 BoxShape::circle},
                                                 .width = 22,
                                                 .height = 22,
                                                 .child = make<Text>(
                                                     {.data = "3",
                                                      .style = {
                                                          .fontSize = 12,
                                                          .color = colors::white}})})})}})}})})}));
  // The directory comes from a build-defined macro and is created if missing. The written file is
  // only for viewing and is not compared.
  const std::string dir = ORVELLA_WIDGETS_OUT_DIR;
  std::filesystem::create_directories(dir);
  h.bitmap().writePng(dir + "/sample_scene.png");
  // The badge's red sits over the second card's top-right corner, outside the card.
  const Rect badge = Harness::rectOf(h.findText("3")->parent()->parent());
  // The cards start at the 20 px padding line, so a top above 20 shows the badge overhangs the
  // card.
  EXPECT_LT(badge.top, 20);
  // Logical coordinates are scaled by 1.5 to device pixels; the sample is 3 logical pixels below
  // the badge's top at its horizontal centre, inside the circle.
  const Color c = h.bitmap().colorAt(int(badge.center().dx * 1.5), int((badge.top + 3) * 1.5));
  EXPECT_EQ(c, colors::red);
}

}  // namespace
}  // namespace toolkit
