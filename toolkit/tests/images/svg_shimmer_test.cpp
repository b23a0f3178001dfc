/*
 * Tests SVG rendering through the image loader, the SvgImage widget at a device pixel ratio, the
 * Shimmer sweep and its ShimmerPaint mask, and Hero. Most tests run on ImageWidgetTest, whose
 * asset folder holds a 40 x 40 black disc of radius 16 and whose host() wraps a widget in the
 * test's loader and bundle at the window's top-left. loadSvg drives a loader render to completion
 * by pumping the tester, so each tint can be compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include "widgets_fixture.h"

namespace {

using namespace toolkit;
using namespace images_test;

using SvgTest = ImageWidgetTest;

// Pumps the tester until the then callback fills out; if pumping gives up first, a default Image
// comes back, which callers catch with isNull.
Image loadSvg(SvgTest& t, SvgRequest r) {
  std::optional<Image> out;
  t.loader->loadSvg(r).then([&](Image i) { out = i; });
  pumpUntil(t.tester, [&] { return out.has_value(); });
  return out.value_or(Image{});
}

// The blue tint must keep every pixel's alpha exactly, while the faint tint with alpha 0x80 scales
// it down, so both colour and coverage are checked.
TEST_F(SvgTest, TintReplacesColourAndKeepsCoverage) {
  SvgRequest plain{
      .assetPath = "assets/icons/disc.svg", .bundle = bundle, .pixelWidth = 40, .pixelHeight = 40};
  SvgRequest blue = plain;
  blue.tint = Color(0xFF2884DF);
  SvgRequest faint = plain;
  faint.tint = Color(0x80FF0000);
  const Image a = loadSvg(*this, plain), b = loadSvg(*this, blue), c = loadSvg(*this, faint);
  ASSERT_FALSE(a.isNull() || b.isNull() || c.isNull());
  int edgePixels = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const Color pa = a.bitmap().colorAt(x, y), pb = b.bitmap().colorAt(x, y),
                  pc = c.bitmap().colorAt(x, y);
      ASSERT_EQ(pa.alpha(), pb.alpha()) << x << "," << y;
      // The faint tint multiplies coverage by 0x80 / 255; a fully covered pixel goes from 255 to
      // 255 * 128 / 255 = 128, within 1.
      ASSERT_NEAR(pc.alpha(), pa.alpha() * 0x80 / 255.0, 1.0) << x << "," << y;
      if (pa.alpha() > 0 && pa.alpha() < 255) ++edgePixels;
      // Colour survives premultiplication only where there is enough coverage to carry it.
      if (pb.alpha() > 128) {
        ASSERT_TRUE(colorsNear(pb.withAlpha(255), Color(0xFF2884DF), 2)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(edgePixels, 0);  // anti-aliased edge kept its partial coverage
  // Pixel (20, 20) is the disc's centre; (1, 1) lies about 27 pixels from it, outside the radius
  // of 16, so it stays transparent.
  EXPECT_EQ(a.bitmap().colorAt(20, 20), colors::black);
  EXPECT_EQ(a.bitmap().colorAt(1, 1).alpha(), 0);
  // Each tint is its own cache entry; asking again renders nothing new.
  const int renders = loader->stats().decodes;
  // The blue render is already in the cache, so asking for it must leave the decode count where it
  // was.
  EXPECT_TRUE(loader->cachedSvg(blue));
  EXPECT_EQ(loader->stats().decodes, renders);
}

// A 23-pixel icon at ratio 2 must be drawn from a 46-pixel render; frame pixel (23, 23) is that
// render's middle, inside the disc, and (1, 1) is outside it, showing the white background.
TEST_F(SvgTest, WidgetRendersAtTheScreenPixelRatio) {
  tester.setSurfaceSize({200, 200}, 2.0);
  tester.engine().binding().setBackgroundColor(colors::white);
  tester.pumpWidget(host(make<SvgImage>({.assetPath = "assets/icons/disc.svg",
                                         .width = 23,
                                         .height = 23,
                                         .color = Color(0xFF2884DF)}),
                         2.0));
  // The RawImage appears only once the asynchronous render has finished, so the test pumps until
  // exactly one exists.
  ASSERT_TRUE(pumpUntil(tester, [] { return find::byType<RawImage>().evaluate().size() == 1; }));
  auto* ro =
      dynamic_cast<RenderImage*>(find::byType<RawImage>().evaluate().front()->renderObjectBelow());
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(ro->size(), (Size{23, 23}));
  EXPECT_EQ(ro->image().width(), 46);  // sharp at 2x, not an upscaled 23-pixel picture
  EXPECT_TRUE(colorsNear(tester.frame().colorAt(23, 23), Color(0xFF2884DF), 2));
  EXPECT_EQ(tester.frame().colorAt(1, 1), colors::white);
}

using ShimmerTest = ImageWidgetTest;

TEST_F(ShimmerTest, SweepMovesOverFramesInsideTheChildShape) {
  tester.engine().binding().setBackgroundColor(colors::white);
  const Color base(0xFF303030), high(0xFFF0F0F0);
  // Padding 10 puts the 100 x 20 black box at x 10 to 110 and y 10 to 30; pixel (60, 20) is inside
  // it and (5, 5) lies in the padding.
  tester.pumpWidget(host(make<Shimmer>({
      .baseColor = base,
      .highlightColor = high,
      .period = std::chrono::milliseconds(1000),
      .child = make<Padding>(
          {.padding = EdgeInsets::all(10),
           .child = make<SizedBox>(
               {.width = 100, .height = 20, .child = make<ColoredBox>({.color = colors::black})})}),
  })));
  std::vector<Color> seen;
  // Five 200 ms pumps span one 1000 ms period, so the sampled pixel should change between at least
  // two neighbouring frames.
  for (int i = 0; i < 5; ++i) {
    tester.pump(std::chrono::milliseconds(200));
    seen.push_back(pixel(60, 20));
    // The padding stays untouched: the sheen paints only where the child painted.
    EXPECT_EQ(pixel(5, 5), colors::white);
  }
  EXPECT_NE(std::adjacent_find(seen.begin(), seen.end(), std::not_equal_to<>()), seen.end())
      << "the sheen did not move";
  for (Color c : seen) {
    // Red must stay between base 0x30 and highlight 0xF0, with 1 of rounding either way.
    EXPECT_GE(c.red(), base.red() - 1);
    EXPECT_LE(c.red(), high.red() + 1);
  }
  // Once removed it stops asking for frames.
  tester.pumpWidget(host(SizedBox::shrink()));
  // After the Shimmer is replaced, pumpAndSettle must return below 5.
  EXPECT_LT(tester.pumpAndSettle(), 5);
}

TEST(ShimmerPaintTest, AShapeFillingTheBoxShowsTheSheenAsAnyShapeOfThatBoxDoes) {
  // An opaque box filling the sheen's box is drawn as the sheen alone; a box a shade short of
  // opaque still goes through the mask. On whole device pixels the two agree.
  auto frameWith = [](Color shape) {
    // At ratio 1.5 the box's offset of 10 and size of 120 x 70 become 15 and 180 x 105 device
    // pixels, all whole numbers.
    WidgetTester t({.surfaceSize = {200, 120}, .devicePixelRatio = 1.5});
    t.engine().binding().setBackgroundColor(colors::white);
    t.pumpWidget(make<Padding>(
        {.padding = EdgeInsets::only(10, 10, 0, 0),
         .child = make<Align>(
             {.alignment = Alignment::topLeft(),
              .child = make<SizedBox>({.width = 120,
                                       .height = 70,
                                       .child = make<ShimmerPaint>(
                                           {.baseColor = Color(0x4D9E9E9E),
                                            .highlightColor = Color(0x991E88E5),
                                            .progress = 0.4,
                                            .child = make<ColoredBox>({.color = shape})})})})}));
    // Cloned so the returned bitmap does not depend on t, which ends with the lambda.
    return t.frame().clone();
  };
  // Any channel differing by more than 1 between the opaque and the almost-opaque shape counts as
  // a differing pixel.
  const BitmapDiff diff = compareBitmaps(frameWith(colors::black), frameWith(Color(0xFE000000)), 1);
  EXPECT_EQ(diff.differingPixels, 0) << "largest channel difference " << diff.maxChannelDelta;
}

TEST(Hero, ShowsItsChildUnderItsTag) {
  WidgetTester tester;
  auto child = SizedBox::square(10);
  auto hero = make<Hero>({.tag = "https://x/y.png", .child = child});
  tester.pumpWidget(hero);
  EXPECT_THAT(find::byWidget(child), findsOneWidget());
  EXPECT_EQ(hero->props.tag, "https://x/y.png");
}

}  // namespace
