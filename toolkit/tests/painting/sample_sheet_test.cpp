// Renders a sheet of text and shapes to PNG (for looking at) and checks that every script on it
// found a font.
#include <gtest/gtest.h>

#include "test_support.h"
#include "toolkit/painting/painting.h"

namespace toolkit {
namespace {

struct Sample {
  std::string text;
  TextStyle style;
};

// Draws the sheet at a device pixel ratio; returns the number of characters without a font.
int renderSheet(double dpr, const std::string& file) {
  // The bitmap is sized in device pixels while the canvas takes the ratio, so every coordinate
  // below stays logical: at 1.5 the 640 by 680 sheet becomes 960 by 1020 pixels.
  const double w = 640, h = 680;
  Bitmap bmp(int(w * dpr), int(h * dpr));
  Canvas c(bmp, dpr);
  c.clear(colors::white);

  std::vector<Sample> samples = {
      {"Latin: The quick brown fox jumps over the lazy dog.", {.fontSize = 18}},
      {"Thai: สวัสดีครับ ยินดีต้อนรับ", {.fontSize = 22}},
      {"Khmer: សួស្តី សូមស្វាគមន៍", {.fontSize = 22}},
      {"Flags: 🇹🇭 🇰🇭 🇺🇸 😀", {.fontSize = 24}},
      {"Bold weight", {.fontSize = 18, .weight = FontWeight::bold}},
      {"Italic and underlined",
       {.fontSize = 18, .italic = true, .color = Color(0xFF1565C0), .underline = true}},
      {"Struck through, light", {.fontSize = 18, .weight = FontWeight::light, .lineThrough = true}},
  };
  int unknown = 0;
  // Running top edge in logical pixels; each block moves it down by its laid-out height plus a
  // gap.
  double y = 16;
  for (const Sample& s : samples) {
    Paragraph p(s.text, {.style = s.style});
    // Laying out in w - 32 keeps a 16-pixel margin on both sides, matching the x of 16 used when
    // drawing.
    p.layout(w - 32);
    c.drawParagraph(p, {16, y});
    // Summed over every paragraph, so the returned count is zero only if all of them found fonts.
    unknown += p.unknownGlyphCount();
    y += p.height() + 8;
  }
  Paragraph ellipsized(
      "A long paragraph that wraps over several lines and is cut after two of them with an "
      "ellipsis, because the card has room for no more than that.",
      {.style = {.fontSize = 16, .color = Color(0xFF424242)}, .maxLines = 2});
  ellipsized.layout(300);
  // The grey card behind the ellipsized text uses its height after layout, so the rect covers
  // exactly the lines kept.
  c.drawRect(Rect::fromLTWH(16, y, 300, ellipsized.height()), Paint{.color = Color(0xFFEEEEEE)});
  c.drawParagraph(ellipsized, {16, y});
  unknown += ellipsized.unknownGlyphCount();
  y += ellipsized.height() + 16;

  Paragraph centered("Centred ខ្មែរ ไทย 🇰🇭",
                     {.style = {.fontSize = 16}, .align = TextAlign::center});
  centered.layout(w - 32);
  c.drawParagraph(centered, {16, y});
  unknown += centered.unknownGlyphCount();
  y += centered.height() + 24;

  // Cards: shadow, rounded clip, gradient placeholder, border ring.
  for (int i = 0; i < 3; ++i) {
    Rect card = Rect::fromLTWH(24 + i * 200, y, 176, 150);
    RRect rr{card, BorderRadius::circular(12)};
    // Shadows are drawn before the rounded clip is set, since they lie outside the card;
    // elevations are 2, 6 and 10.
    for (const BoxShadow& s : elevationShadows(2.0 + i * 4))
      c.drawShadow(rr, s);
    // Each save is paired with the restore below, so one card's clip does not cut the next card or
    // the shapes after the loop.
    c.save();
    c.clipRRect(rr);
    c.drawRect(card, Paint{.color = colors::white});
    Rect image = Rect::fromLTWH(card.left, card.top, card.width(), 90);
    c.drawRect(image,
               Paint{.shader = LinearGradient::evenly(image.topLeft(), {image.right, image.bottom},
                                                      {Color(0xFF42A5F5), Color(0xFFAB47BC)})});
    Paragraph title("Card " + std::to_string(i + 1),
                    {.style = {.fontSize = 15, .weight = FontWeight::semiBold}});
    c.drawParagraph(title, {card.left + 10, card.top + 98});
    c.restore();
  }
  // 175 is the card height of 150 plus a 25-pixel gap.
  y += 175;
  Paint ring{.color = colors::orange};
  // Only the area between the outer and inner rounded rects is filled, leaving an orange ring 6
  // pixels thick.
  c.drawDRRect(RRect{Rect::fromLTWH(24, y, 120, 80), BorderRadius::only(24, 4, 4, 24)},
               RRect{Rect::fromLTWH(30, y + 6, 108, 68), BorderRadius::only(18, 0, 0, 18)}, ring);
  c.drawCircle({210, y + 40}, 36, Paint{.color = colors::green});
  c.drawShadow(RRect{Rect::fromLTWH(282, y + 4, 72, 72), BorderRadius::circular(36)},
               BoxShadow{.color = Color(0x66000000), .offset = {0, 4}, .blurRadius = 10});
  // Same centre and radius as the shadow's box (282 + 36 = 318, y + 4 + 36 = y + 40), so the white
  // disc sits on its own shadow.
  c.drawCircle({318, y + 40}, 36, Paint{.color = colors::white});
  // The two rects are composited together at half alpha, so where they overlap the blue shows over
  // the red rather than both blending with the page.
  c.saveLayerAlpha(0.5);
  c.drawRect(Rect::fromLTWH(390, y, 80, 80), Paint{.color = colors::red});
  c.drawRect(Rect::fromLTWH(420, y + 30, 80, 50), Paint{.color = colors::blue});
  c.restore();
  Path star;
  star.moveTo(560, y);
  star.lineTo(584, y + 78);
  star.lineTo(520, y + 28);
  star.lineTo(600, y + 28);
  star.lineTo(536, y + 78);
  star.close();
  c.drawPath(star, Paint{.color = colors::amber,
                         .style = PaintStyle::stroke,
                         .strokeWidth = 3,
                         .strokeJoin = StrokeJoin::round});
  // Pending drawing has to reach the bitmap before it is written out.
  c.flush();
  bmp.writePng(testing::outputPath(file));
  return unknown;
}

// Large type, to check by eye that marks sit on their bases and flags are in colour.
int renderLargeScripts(const std::string& file) {
  // Drawn at a ratio of 1 only; the sheet below covers other ratios.
  Bitmap bmp(900, 520);
  Canvas c(bmp, 1.0);
  c.clear(colors::white);
  int unknown = 0;
  double y = 10;
  for (const char* text :
       {"สวัสดีครับ ยินดีต้อนรับ", "សួស្តី សូមស្វាគមន៍", "🇹🇭 🇰🇭 🇺🇸 😀 ❤️ 👍🏽",
        "សួស្តី 👋🏽 🇰🇭 👨‍👩‍👧 1️⃣"}) {
    Paragraph p(text, {.style = {.fontSize = 56}});
    p.layout(880);
    c.drawParagraph(p, {10, y});
    unknown += p.unknownGlyphCount();
    y += p.height() + 10;
  }
  c.flush();
  bmp.writePng(testing::outputPath(file));
  return unknown;
}

// Each render writes its PNG and is checked for characters left without a font, with the sheet
// drawn at two pixel ratios.
TEST(toolkit_painting_sample_sheet, rendersEveryScriptWithAFont) {
  EXPECT_EQ(renderLargeScripts("scripts_large.png"), 0);
  EXPECT_EQ(renderSheet(1.0, "sample_sheet.png"), 0);
  EXPECT_EQ(renderSheet(1.5, "sample_sheet@1.5x.png"), 0);
}

}  // namespace
}  // namespace toolkit
