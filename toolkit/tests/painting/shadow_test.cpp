// Shadows: where they are dark, how they fade, and that equal boxes share one blurred mask.
#include <gtest/gtest.h>

#include <cmath>

#include "shadow_mask.h"
#include "toolkit/painting/canvas.h"

namespace toolkit {
namespace {

int alphaAt(Bitmap& bmp, int x, int y) {
  return bmp.colorAt(x, y).alpha();
}

TEST(toolkit_painting_shadow, darkUnderTheBoxAndFadingOutward) {
  Bitmap bmp(120, 120);
  Canvas c(bmp);
  RRect box{Rect::fromLTWH(30, 30, 60, 60), BorderRadius::circular(8)};
  c.drawShadow(box, BoxShadow{.color = colors::black, .blurRadius = 10});
  c.flush();
  double sigma = BoxShadow{.blurRadius = 10}.blurSigma();
  EXPECT_GE(alphaAt(bmp, 60, 60), 250);  // deep under the box: fully dark
  // Along a row through the middle, alpha falls steadily from inside to outside the box.
  int prev = 256;
  for (int x = 60; x < 120; ++x) {
    int a = alphaAt(bmp, x, 60);
    EXPECT_LE(a, prev) << "x=" << x;
    prev = a;
  }
  EXPECT_NEAR(alphaAt(bmp, 90, 60), 128, 20);                        // half dark at the edge
  EXPECT_EQ(alphaAt(bmp, 90 + int(std::ceil(3.5 * sigma)), 60), 0);  // gone beyond ~3 sigma
  EXPECT_EQ(alphaAt(bmp, 2, 2), 0);
}

TEST(toolkit_painting_shadow, blurProfileFollowsAGaussian) {
  // A straight edge blurred by a gaussian has the profile of the normal CDF: one sigma inside
  // the edge the mask holds 84%, one sigma outside 16%.
  const double sigma = 6;
  const int w = 120, h = 8, stride = w;
  std::vector<unsigned char> mask(stride * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 60; ++x)
      mask[y * stride + x] = 255;
  boxBlurA8(mask.data(), w, h, stride, sigma);
  auto at = [&](double x) { return mask[4 * stride + int(x)] / 255.0; };
  // Rows are 8 high, so the vertical pass darkens rows too; compare with a fully blurred
  // reference made the same way without an edge.
  std::vector<unsigned char> ref(stride * h, 255);
  boxBlurA8(ref.data(), w, h, stride, sigma);
  double scale = ref[4 * stride + 30] / 255.0;
  EXPECT_NEAR(at(60 - sigma) / scale, 0.841, 0.04);
  EXPECT_NEAR(at(60 + sigma) / scale, 0.159, 0.04);
  EXPECT_NEAR(at(60) / scale, 0.5, 0.06);
}

TEST(toolkit_painting_shadow, offsetAndSpreadMoveAndGrowTheShadow) {
  Bitmap plain(100, 100), moved(100, 100);
  RRect box{Rect::fromLTWH(30, 30, 40, 40), BorderRadius{}};
  {
    Canvas c(plain);
    c.drawShadow(box, BoxShadow{.color = colors::black, .blurRadius = 4});
  }
  {
    Canvas c(moved);
    c.drawShadow(
        box,
        BoxShadow{.color = colors::black, .offset = {0, 10}, .blurRadius = 4, .spreadRadius = 5});
  }
  EXPECT_EQ(alphaAt(plain, 50, 82), 0);
  EXPECT_GE(alphaAt(moved, 50, 82), 200);  // pushed down 10 and grown by 5
  EXPECT_GE(alphaAt(moved, 27, 50), 200);  // grown sideways
  EXPECT_LT(alphaAt(moved, 50, 28), alphaAt(plain, 50, 28));
}

TEST(toolkit_painting_shadow, hardShadowIsTheBoxItself) {
  Bitmap bmp(40, 40);
  {
    Canvas c(bmp);
    c.drawShadow(RRect{Rect::fromLTWH(10, 10, 10, 10), BorderRadius{}},
                 BoxShadow{.color = colors::red, .offset = {5, 5}});
  }
  EXPECT_EQ(bmp.colorAt(15, 15), colors::red);
  EXPECT_EQ(bmp.colorAt(24, 24), colors::red);
  EXPECT_EQ(bmp.colorAt(12, 12).alpha(), 0);
}

TEST(toolkit_painting_shadow, equalBoxesShareOneCachedMask) {
  Bitmap bmp(400, 200);
  Canvas c(bmp);
  RRect card{Rect::fromLTWH(0, 0, 77, 55), BorderRadius::circular(9)};
  BoxShadow s{.color = Color(0x40000000), .offset = {0, 3}, .blurRadius = 7};
  c.drawShadow(card, s);
  size_t after = shadowMaskCacheSize();
  for (int i = 1; i < 4; ++i) {
    c.drawShadow(RRect{card.rect.shift({i * 90.0, 20}), card.radius}, s);
  }
  EXPECT_EQ(shadowMaskCacheSize(), after);
  c.drawShadow(RRect{Rect::fromLTWH(0, 100, 78, 55), card.radius}, s);  // another size
  EXPECT_EQ(shadowMaskCacheSize(), after + 1);
  // Shadows outside the clip cost nothing.
  c.clipRect(Rect::fromLTWH(0, 0, 10, 10));
  c.drawShadow(RRect{Rect::fromLTWH(200, 100, 81, 55), card.radius}, s);
  EXPECT_EQ(shadowMaskCacheSize(), after + 1);
}

TEST(toolkit_painting_shadow, looksTheSameAtHigherPixelRatio) {
  RRect box{Rect::fromLTWH(20, 20, 40, 30), BorderRadius::circular(6)};
  BoxShadow s{.color = colors::black, .offset = {2, 4}, .blurRadius = 8};
  Bitmap one(80, 80), two(160, 160);
  {
    Canvas c(one, 1.0);
    c.drawShadow(box, s);
  }
  {
    Canvas c(two, 2.0);
    c.drawShadow(box, s);
  }
  int worst = 0;
  for (int y = 0; y < 80; y += 3) {
    for (int x = 0; x < 80; x += 3) {
      // Average the 2x2 device pixels that cover one logical pixel.
      int sum = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          sum += two.colorAt(2 * x + dx, 2 * y + dy).alpha();
      worst = std::max(worst, std::abs(sum / 4 - one.colorAt(x, y).alpha()));
    }
  }
  EXPECT_LE(worst, 12);
}

TEST(toolkit_painting_shadow, solidInteriorShortcutLeavesNoSeams) {
  // Axis-aligned shadows fill their solid middle plainly and mask only the bands around it; a
  // (barely) rotated canvas takes the plain mask everywhere. Both must give the same pixels.
  RRect box{Rect::fromLTWH(20, 20, 120, 90), BorderRadius::only(14, 0, 6, 0)};
  BoxShadow s{.color = Color(0x80203040), .offset = {0, 3}, .blurRadius = 6, .spreadRadius = 2};
  Bitmap banded(170, 150), plain(170, 150);
  {
    Canvas c(banded);
    c.drawShadow(box, s);
  }
  {
    Canvas c(plain);
    c.rotate(1e-9);
    c.drawShadow(box, s);
  }
  BitmapDiff d = compareBitmaps(banded, plain, 2);
  EXPECT_EQ(d.differingPixels, 0) << "max delta " << d.maxChannelDelta;
}

TEST(toolkit_painting_shadow, elevationShadowsGrowWithHeight) {
  EXPECT_TRUE(elevationShadows(0).empty());
  auto low = elevationShadows(2), high = elevationShadows(8);
  ASSERT_FALSE(low.empty());
  ASSERT_EQ(low.size(), high.size());
  EXPECT_GT(high[0].blurRadius, low[0].blurRadius);
  EXPECT_GT(high[0].offset.dy, low[0].offset.dy);
  auto tinted = elevationShadows(4, Color(0xFF102030));
  EXPECT_EQ(tinted[0].color.red(), 0x10);
}

}  // namespace
}  // namespace toolkit
