// Shadows: where they are dark, how they fade, and that equal boxes share one blurred mask.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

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

TEST(toolkit_painting_shadow, boxesOfEverySizeShareOneCachedTemplate) {
  Bitmap bmp(400, 300);
  Canvas c(bmp);
  RRect card{Rect::fromLTWH(0, 0, 77, 55), BorderRadius::circular(9)};
  BoxShadow s{.color = Color(0x40000000), .offset = {0, 3}, .blurRadius = 7};
  c.drawShadow(card, s);
  const size_t templates = shadowNinePatchCacheSize(), masks = shadowMaskCacheSize();
  for (int i = 1; i < 4; ++i) {
    c.drawShadow(RRect{card.rect.shift({i * 90.0, 20}), card.radius}, s);
  }
  // Other sizes too: the nine patches stretch.
  c.drawShadow(RRect{Rect::fromLTWH(0, 100, 78, 55), card.radius}, s);
  c.drawShadow(RRect{Rect::fromLTWH(100, 100, 250, 120), card.radius}, s);
  EXPECT_EQ(shadowNinePatchCacheSize(), templates);
  EXPECT_EQ(shadowMaskCacheSize(), masks);
  c.drawShadow(RRect{Rect::fromLTWH(0, 200, 78, 55), BorderRadius::circular(10)}, s);
  EXPECT_EQ(shadowNinePatchCacheSize(), templates + 1);
  // A box smaller than the patches takes a whole mask of its own size.
  c.drawShadow(RRect{Rect::fromLTWH(300, 250, 20, 20), card.radius}, s);
  EXPECT_EQ(shadowMaskCacheSize(), masks + 1);
  // Shadows outside the clip cost nothing.
  c.clipRect(Rect::fromLTWH(0, 0, 10, 10));
  c.drawShadow(RRect{Rect::fromLTWH(200, 100, 81, 55), BorderRadius::circular(11)}, s);
  c.drawShadow(RRect{Rect::fromLTWH(200, 100, 21, 25), BorderRadius::circular(11)}, s);
  EXPECT_EQ(shadowNinePatchCacheSize(), templates + 1);
  EXPECT_EQ(shadowMaskCacheSize(), masks + 1);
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

// Shadows as seen: drawn over an opaque page (transparent pixels have no meaningful colour).
struct ShadowScene {
  Size size{170, 150};
  double rotation = 0;  // a (barely) rotated canvas takes the whole-mask path
  double dpr = 1;
  Bitmap draw(const std::function<void(Canvas&)>& paint) const {
    Bitmap bmp(int(size.width * dpr), int(size.height * dpr));
    Canvas c(bmp, dpr);
    c.clear(Color(0xFFF4F6F8));
    if (rotation != 0) c.rotate(rotation);
    paint(c);
    c.flush();
    return bmp;
  }
};

TEST(toolkit_painting_shadow, ninePatchesMatchTheWholeMask) {
  // Axis-aligned shadows are drawn as nine patches (corners, stretched edges, a plain middle);
  // a rotated canvas blurs the whole box. Both must give the same pixels, without seams.
  struct Case {
    const char* name;
    RRect box;
    std::vector<BoxShadow> shadows;
    int tolerance = 2;  // 8-bit rounding, once per composite of a different colour
    double dpr = 1;
  };
  const Case cases[] = {
      {"uneven corners",
       {Rect::fromLTWH(20, 20, 120, 90), BorderRadius::only(14, 0, 6, 0)},
       {BoxShadow{
           .color = Color(0x80203040), .offset = {0, 3}, .blurRadius = 6, .spreadRadius = 2}}},
      {"elevation, merged",
       {Rect::fromLTWH(25, 20, 110, 95), BorderRadius::circular(12)},
       elevationShadows(6)},
      {"two colours",
       {Rect::fromLTWH(25, 20, 110, 95), BorderRadius::circular(8)},
       {BoxShadow{.color = Color(0x60FF0000), .offset = {-3, 0}, .blurRadius = 8},
        BoxShadow{.color = Color(0x600000FF), .offset = {3, 4}, .blurRadius = 5}},
       3},
      // On whole device pixels: boxes are placed on the device grid, which moves a box off it by
      // up to half a pixel (nobody sees that in a blur, but it is not what this compares).
      {"elevation at 1.5x",
       {Rect::fromLTWH(24, 20, 110, 96), BorderRadius::circular(12)},
       elevationShadows(3),
       3,  // the rotated reference samples its mask between pixels
       1.5},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto paint = [&](Canvas& c) { c.drawShadows(tc.box, tc.shadows); };
    const Bitmap patched = ShadowScene{.dpr = tc.dpr}.draw(paint);
    const Bitmap whole = ShadowScene{.rotation = 1e-9, .dpr = tc.dpr}.draw([&](Canvas& c) {
      for (const BoxShadow& s : tc.shadows)
        c.drawShadow(tc.box, s);
    });
    BitmapDiff d = compareBitmaps(patched, whole, tc.tolerance);
    EXPECT_EQ(d.differingPixels, 0) << "max delta " << d.maxChannelDelta;
  }
}

TEST(toolkit_painting_shadow, shadowUnderAnOpaqueBoxIsSkipped) {
  const RRect box{Rect::fromLTWH(25, 20, 120, 100), BorderRadius::circular(12)};
  const std::vector<BoxShadow> shadows = elevationShadows(4);
  auto scene = [&](bool covered, bool paintBox) {
    return ShadowScene{}.draw([&](Canvas& c) {
      c.drawShadows(box, shadows, covered);
      if (paintBox) c.drawRRect(box, Paint{.color = colors::white});
    });
  };
  // With the box painted, nothing the box hides is missed...
  BitmapDiff d = compareBitmaps(scene(true, true), scene(false, true), 0);
  EXPECT_EQ(d.differingPixels, 0) << "max delta " << d.maxChannelDelta;
  // ...and without it the middle shows the page: it was not drawn.
  const Bitmap bare = scene(true, false);
  EXPECT_EQ(bare.colorAt(85, 70), Color(0xFFF4F6F8));
  EXPECT_NE(scene(false, false).colorAt(85, 70), Color(0xFFF4F6F8));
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
