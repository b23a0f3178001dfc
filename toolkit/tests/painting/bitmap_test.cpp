/*
 * Tests Bitmap alone and through Canvas: wrapping caller memory with a row stride, premultiplied
 * storage and pixel reads, PNG writing and reading, and compareBitmaps' tolerance. Each Canvas
 * lives in an inner scope, so it has ended before the bitmap is read.
 */
#include "toolkit/painting/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/errors.h"

namespace toolkit {
namespace {

TEST(toolkit_painting_bitmap, wrapRejectsStridesCairoCannotUse) {
  std::vector<uint8_t> mem(64 * 4);
  struct Case {
    int width, height, stride;
  } bad[] = {{4, 4, 15}, {4, 4, 14}, {4, 4, 8}, {-1, 4, 16}, {4, -1, 16}};
  for (const Case& c : bad) {
    EXPECT_THROW(Bitmap::wrap(mem.data(), c.width, c.height, c.stride), std::invalid_argument)
        << c.width << "x" << c.height << " stride " << c.stride;
  }
  EXPECT_NO_THROW(Bitmap::wrap(mem.data(), 4, 4, 20));
}

TEST(toolkit_painting_bitmap, canvasOnWrappedMemoryLeavesRowPaddingAlone) {
  // The engine's frame buffers may have padded rows; drawing must stay inside each row's pixels.
  const int w = 5, h = 3, stride = 32;
  // Each row has 20 bytes of pixels and 12 bytes of padding, all preset to 0xAB so any stray write
  // shows.
  std::vector<uint8_t> mem(stride * h, 0xAB);
  Bitmap bmp = Bitmap::wrap(mem.data(), w, h, stride);
  {
    Canvas c(bmp);
    c.clear(colors::red);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(bmp.colorAt(x, y), colors::red);
    for (int b = w * 4; b < stride; ++b)
      EXPECT_EQ(mem[y * stride + b], 0xAB) << y << "," << b;
  }
  EXPECT_FALSE(bmp.ownsMemory());
}

TEST(toolkit_painting_bitmap, storesPremultipliedAndReadsBackColours) {
  Bitmap bmp(2, 2);
  EXPECT_EQ(bmp.pixel(0, 0), 0u);  // starts transparent
  bmp.fill(Color(0x80FF0000));
  // Premultiplying red 0xFF by alpha 0x80 gives 0xFF·0x80/0xFF = 0x80, hence 0x80800000. colorAt
  // divides back to within one step of rounding.
  EXPECT_EQ(bmp.pixel(1, 1), 0x80800000u);
  EXPECT_TRUE(colorsNear(bmp.colorAt(1, 1), Color(0x80FF0000), 1));
  EXPECT_THROW(bmp.pixel(2, 0), std::out_of_range);
  EXPECT_THROW(bmp.pixel(0, -1), std::out_of_range);
}

TEST(toolkit_painting_bitmap, pngRoundTripKeepsPixels) {
  Bitmap bmp(3, 2);
  bmp.fill(colors::blue);
  {
    Canvas c(bmp);
    // The src blend mode replaces the blue rather than blending, so the file also holds a
    // half-transparent pixel.
    c.drawRect(Rect::fromLTWH(0, 0, 1, 1),
               Paint{.color = Color(0x8000FF00), .blendMode = BlendMode::src});
  }
  std::string path = testing::outputPath("roundtrip.png");
  bmp.writePng(path);
  Bitmap back = Bitmap::readPng(path);
  BitmapDiff d = compareBitmaps(bmp, back, 1);
  EXPECT_TRUE(d.sameSize);
  EXPECT_EQ(d.differingPixels, 0);
}

TEST(toolkit_painting_bitmap, ioFailuresAreReported) {
  Bitmap bmp(2, 2);
  EXPECT_THROW(bmp.writePng("/nonexistent-dir/x.png"), PaintingError);
  // A default-constructed Bitmap, which has no pixels, must also be refused.
  EXPECT_THROW(Bitmap().writePng(testing::outputPath("empty.png")), PaintingError);
  EXPECT_THROW(Bitmap::readPng("/nonexistent-dir/x.png"), ImageDecodeError);
}

TEST(toolkit_painting_bitmap, compareCountsPixelsBeyondTolerance) {
  Bitmap a(4, 1), b(4, 1);
  a.fill(colors::white);
  b.fill(colors::white);
  {
    Canvas c(b);
    c.drawRect(Rect::fromLTWH(0, 0, 1, 1), Paint{.color = Color(0xFFFAFAFA)});
    c.drawRect(Rect::fromLTWH(1, 0, 1, 1), Paint{.color = colors::black});
  }
  // 0xFAFAFA is 5 below white in every channel, inside a tolerance of 10, while black is 255 away.
  // So one pixel counts at tolerance 10, both count at 0, and none exceeds 255, which gives firstX
  // -1.
  EXPECT_EQ(compareBitmaps(a, b, 10).differingPixels, 1);
  EXPECT_EQ(compareBitmaps(a, b, 0).differingPixels, 2);
  EXPECT_EQ(compareBitmaps(a, b, 0).maxChannelDelta, 255);
  // The first pixel beyond the tolerance, or none.
  EXPECT_EQ(compareBitmaps(a, b, 10).firstX, 1);
  EXPECT_EQ(compareBitmaps(a, b, 0).firstX, 0);
  EXPECT_EQ(compareBitmaps(a, b, 255).firstX, -1);
  EXPECT_FALSE(compareBitmaps(a, Bitmap(3, 1)).sameSize);
}

}  // namespace
}  // namespace toolkit
