/*
 * Tests how Image turns encoded pictures into premultiplied Bitmaps. Inputs are PNGs written by
 * Bitmap, other formats encoded by gdk-pixbuf's savers, and a hand-built GIF. It also covers size
 * hints that shrink while keeping aspect, and ImageDecodeError messages for broken or missing
 * input. The last test checks that an image copies the caller's pixels, and that copies of an
 * Image share one buffer.
 */
#include "toolkit/painting/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "test_support.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/errors.h"

namespace toolkit {
namespace {

// A 40x20 picture: left half red, right half half-transparent blue.
Bitmap sample() {
  Bitmap bmp(40, 20);
  Canvas c(bmp);
  c.drawRect(Rect::fromLTWH(0, 0, 20, 20), Paint{.color = colors::red});
  c.drawRect(Rect::fromLTWH(20, 0, 20, 20), Paint{.color = Color(0x800000FF)});
  return bmp;
}

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(toolkit_painting_image, decodesPngWithPremultipliedAlpha) {
  std::string path = testing::outputPath("decode_sample.png");
  Bitmap original = sample();
  original.writePng(path);
  Image img = Image::decodeFile(path);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 40);
  EXPECT_EQ(img.height(), 20);
  // A tolerance of 2 absorbs rounding from premultiplying on write and again on decode.
  EXPECT_EQ(compareBitmaps(img.bitmap(), original, 2).differingPixels, 0);
  // Stored premultiplied, as the canvas expects.
  EXPECT_EQ(img.bitmap().pixel(30, 10) >> 24, 0x80u);
  // (30, 10) lies in the half-transparent blue half. Its top byte is alpha 0x80, and a
  // premultiplied blue channel cannot exceed that alpha.
  EXPECT_LE(img.bitmap().pixel(30, 10) & 0xFF, 0x80u);

  Image fromMemory = Image::decode(readAll(path));
  EXPECT_EQ(compareBitmaps(fromMemory.bitmap(), original, 2).differingPixels, 0);
}

TEST(toolkit_painting_image, decodesOtherFormats) {
  // Encoded by gdk-pixbuf's own savers; each format must come back at its size and colours.
  Bitmap opaque(16, 8);
  opaque.fill(Color(0xFF20A040));
  Image src = Image::fromBitmap(opaque.clone());
  // The pixbuf has no alpha channel, and its fill value is RGBA, the same colour as ARGB
  // 0xFF20A040.
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 8);
  gdk_pixbuf_fill(pb, 0x20A040FF);
  for (const char* type : {"png", "jpeg", "bmp", "tiff", "ico"}) {
    gchar* buf = nullptr;
    gsize len = 0;
    GError* err = nullptr;
    // A format that fails to encode is recorded as a failure and skipped, after its GError is
    // freed.
    if (!gdk_pixbuf_save_to_buffer(pb, &buf, &len, type, &err, nullptr)) {
      ADD_FAILURE() << "cannot encode " << type << ": " << (err ? err->message : "");
      if (err) g_error_free(err);
      continue;
    }
    Image img = Image::decode(std::span<const uint8_t>(reinterpret_cast<uint8_t*>(buf), len));
    // buf is released only after decode has returned.
    g_free(buf);
    EXPECT_EQ(img.width(), 16) << type;
    EXPECT_EQ(img.height(), 8) << type;
    // A tolerance of 6 allows for lossy formats such as JPEG.
    EXPECT_TRUE(colorsNear(img.bitmap().colorAt(8, 4), Color(0xFF20A040), 6)) << type;
  }
  g_object_unref(pb);

  // No GIF saver exists; a hand-made 2x1 GIF (red, blue) stands in.
  const uint8_t gif[] = {'G',  'I', 'F',  '8',  '9', 'a', 2, 0, 1,    0,
                         0x80, 0,   0,    0xFF, 0,   0,   0, 0, 0xFF,     // palette: red, blue
                         ',',  0,   0,    0,    0,   2,   0, 1, 0,    0,  // image descriptor
                         2,    2,   0x44, 0x0A, 0,   ';'};                // LZW data: 0, 1
  Image img = Image::decode(gif);
  ASSERT_EQ(img.width(), 2);
  EXPECT_EQ(img.bitmap().colorAt(0, 0), Color(0xFFFF0000));
  EXPECT_EQ(img.bitmap().colorAt(1, 0), Color(0xFF0000FF));
}

TEST(toolkit_painting_image, sizeHintDecodesSmallerKeepingAspect) {
  std::string path = testing::outputPath("decode_hint.png");
  sample().writePng(path);
  // A zero limit leaves that side free. {10, 0} caps the width, so 40x20 becomes 10x5 at the same
  // 2:1 ratio. With {20, 20} the width binds first, giving 20x10.
  struct Case {
    DecodeSize hint;
    int width, height;
  } cases[] = {
      {{10, 0}, 10, 5},
      {{0, 5}, 10, 5},
      {{100, 100}, 40, 20},  // never scaled up
      {{20, 20}, 20, 10},
  };
  for (const Case& c : cases) {
    Image img = Image::decodeFile(path, c.hint);
    EXPECT_EQ(img.width(), c.width) << c.hint.maxWidth << "x" << c.hint.maxHeight;
    EXPECT_EQ(img.height(), c.height) << c.hint.maxWidth << "x" << c.hint.maxHeight;
  }
  // The halves keep their colours after scaling.
  Image small = Image::decodeFile(path, {10, 0});
  // (1, 2) in the 10x5 result falls in the red left half; the tolerance of 8 covers resampling.
  EXPECT_TRUE(colorsNear(small.bitmap().colorAt(1, 2), colors::red, 8));
}

TEST(toolkit_painting_image, brokenInputFailsWithAClearMessage) {
  std::string good = testing::outputPath("decode_good.png");
  sample().writePng(good);
  std::vector<uint8_t> png = readAll(good);
  std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
  std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  std::vector<uint8_t> corruptHeader = png;
  corruptHeader[20] ^= 0xFF;  // inside IHDR: its checksum no longer matches

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"empty", {}},
               {"garbage", garbage},
               {"truncated", truncated},
               {"corrupt header", corruptHeader}};
  // Every case must throw ImageDecodeError whose message contains "cannot decode image"; a normal
  // return is reported as a failure.
  for (const Case& c : cases) {
    try {
      Image::decode(c.bytes);
      ADD_FAILURE() << c.name << " decoded";
    } catch (const ImageDecodeError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot decode image"), std::string::npos) << e.what();
    }
  }

  std::string broken = testing::outputPath("broken.png");
  // The temporary stream closes at the end of the statement, so the file is complete before
  // decodeFile reads it.
  std::ofstream(broken, std::ios::binary)
      .write(reinterpret_cast<const char*>(truncated.data()), std::streamsize(truncated.size()));
  // For file input the message must also contain the path, for the truncated file and for one that
  // does not exist.
  for (const std::string& path : {broken, testing::outputPath("missing.png")}) {
    try {
      Image::decodeFile(path);
      ADD_FAILURE() << path << " decoded";
    } catch (const ImageDecodeError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

TEST(toolkit_painting_image, ownsItsPixelsAndSharesThemBetweenCopies) {
  std::vector<uint8_t> mem(4 * 4 * 4, 0xFF);
  Image img = Image::fromPixels(mem.data(), 4, 4, 16);
  // The image must stay white after the caller zeroes its buffer, so fromPixels keeps its own copy
  // of the bytes.
  std::fill(mem.begin(), mem.end(), 0);  // the caller reuses its buffer
  EXPECT_EQ(img.bitmap().colorAt(2, 2), colors::white);

  Image copy = img;
  EXPECT_TRUE(copy == img);
  // A copied Image compares equal and points at the same pixel data.
  EXPECT_EQ(copy.bitmap().data(), img.bitmap().data());

  Bitmap wrapped = Bitmap::wrap(mem.data(), 4, 4, 16);
  Image fromWrapped = Image::fromBitmap(std::move(wrapped));
  // Wrapped caller memory is copied too when the Bitmap becomes an Image, and an empty Bitmap
  // gives a null Image.
  EXPECT_NE(fromWrapped.bitmap().data(), mem.data());
  EXPECT_TRUE(Image::fromBitmap(Bitmap()).isNull());
}

}  // namespace
}  // namespace toolkit
