#include "toolkit/painting/paragraph.h"

#include <gtest/gtest.h>

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/errors.h"
#include "toolkit/painting/fonts.h"

namespace toolkit {
namespace {

const std::string kLong =
    "Paragraphs wrap at word boundaries when they are laid out in a width narrower than the text.";

Paragraph make(const std::string& text, ParagraphStyle style = {}, double width = kInfinity) {
  Paragraph p(text, style);
  p.layout(width);
  return p;
}

TEST(toolkit_painting_paragraph, wrappingAddsLinesAndHeight) {
  Paragraph one = make(kLong);
  Paragraph wrapped = make(kLong, {}, 150);
  EXPECT_EQ(one.lineCount(), 1);
  EXPECT_GT(wrapped.lineCount(), 3);
  EXPECT_GT(wrapped.height(), one.height() * 3);
  EXPECT_LE(wrapped.longestLine(), 150.0);
  EXPECT_EQ(wrapped.width(), 150.0);
  EXPECT_EQ(one.width(), one.longestLine());
  EXPECT_FALSE(wrapped.didExceedMaxLines());

  // Laying the same paragraph out again in another width takes effect.
  wrapped.layout(kInfinity);
  EXPECT_EQ(wrapped.lineCount(), 1);
  EXPECT_NEAR(wrapped.height(), one.height(), 0.01);
}

TEST(toolkit_painting_paragraph, maxLinesCapsLinesWithOrWithoutEllipsis) {
  struct Case {
    const char* name;
    std::string text;
    int maxLines;
    bool ellipsis;
    int lines;
    bool exceeded;
  } cases[] = {
      {"wrapped, ellipsis", kLong, 2, true, 2, true},
      {"wrapped, cut", kLong, 2, false, 2, true},
      {"hard breaks, ellipsis", "one\ntwo\nthree\nfour\nfive", 2, true, 2, true},
      {"hard breaks, cut", "one\ntwo\nthree\nfour\nfive", 3, false, 3, true},
      {"fits", "one\ntwo", 2, true, 2, false},
      {"single line ellipsis", kLong, 1, true, 1, true},
  };
  Paragraph unlimited = make(kLong, {}, 150);
  for (const Case& c : cases) {
    Paragraph p = make(c.text, {.maxLines = c.maxLines, .ellipsis = c.ellipsis}, 150);
    EXPECT_EQ(p.lineCount(), c.lines) << c.name;
    EXPECT_EQ(p.didExceedMaxLines(), c.exceeded) << c.name;
    EXPECT_EQ(int(p.lineMetrics().size()), c.lines) << c.name;
    EXPECT_NEAR(p.height(), c.lines * (unlimited.height() / unlimited.lineCount()), 1.0) << c.name;
    EXPECT_EQ(p.text(), c.text) << c.name;  // the cut is in the layout, not the text
  }
}

TEST(toolkit_painting_paragraph, cutLinesAreNotPainted) {
  Paragraph p = make("top\nbottom", {.style = {.fontSize = 20}, .maxLines = 1, .ellipsis = false});
  Bitmap bmp(200, 80);
  {
    Canvas c(bmp);
    c.drawParagraph(p, {0, 0});
  }
  for (int y = int(std::ceil(p.height())); y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(bmp.colorAt(x, y).alpha(), 0) << x << "," << y;
}

TEST(toolkit_painting_paragraph, everyScriptFindsAFont) {
  for (const char* text : {"สวัสดีครับ ยินดีต้อนรับ", "សួស្តី សូមស្វាគមន៍", "🇹🇭 🇰🇭 🇺🇸 😀",
                           "Mixed ไทย ខ្មែរ 😀 text", "Café – “quotes” № 5"}) {
    EXPECT_EQ(make(text).unknownGlyphCount(), 0) << text;
  }
  // The count does see characters nothing covers (an unassigned private-use code point).
  EXPECT_GT(make("\u0378").unknownGlyphCount(), 0);
}

// An emoji sequence is one glyph whatever script comes before it. After Khmer (whose shaper
// works syllable by syllable) a skin-tone hand used to show as the hand plus a brown square and
// a flag as two letters: the sequence then takes more room after Khmer than after Latin.
TEST(toolkit_painting_paragraph, emojiSequencesStayWholeAfterAnyScript) {
  if (!hasFontFamily("Noto Color Emoji")) GTEST_SKIP() << "no colour emoji font installed";
  struct Case {
    const char* sequence;
    double letterSpacing;
  };
  const Case cases[] = {
      {"👋🏽", 0},            // skin-tone modifier
      {"🇰🇭", 0},                  // regional-indicator flag
      {"👨‍👩‍👧", 0},  // ZWJ family
      {"1️⃣", 0},             // keycap
      {"👍🏽", 3},            // with letter spacing applied around the whole cluster
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    ParagraphStyle style{.style = {.fontSize = 20, .letterSpacing = c.letterSpacing}};
    auto widthAfter = [&](const std::string& prefix) {
      return make(prefix + " " + c.sequence, style).longestLine() -
             make(prefix + " ", style).longestLine();
    };
    const double afterLatin = widthAfter("Hi");
    EXPECT_GT(afterLatin, 10);
    EXPECT_NEAR(widthAfter("សួស្តី"), afterLatin, 1.0);
    EXPECT_NEAR(widthAfter("สวัสดี"), afterLatin, 1.0);
    EXPECT_EQ(make(std::string("សួស្តី ") + c.sequence, style).unknownGlyphCount(), 0);
  }
}

TEST(toolkit_painting_paragraph, thaiMarksShapeIntoClusters) {
  // Shaped Thai puts above/below marks on their base: the line is narrower than the same
  // characters laid out apart.
  Paragraph word = make("ที่นี่");
  double apart = 0;
  for (const char* ch : {"ท", "ี", "่", "น", "ี", "่"})
    apart += make(ch).longestLine();
  EXPECT_LT(word.longestLine(), apart * 0.75);
}

TEST(toolkit_painting_paragraph, alignmentPlacesLines) {
  const double w = 300;
  struct Case {
    TextAlign align;
    TextDirection dir;
    double expectedLeft;  // as a fraction of the free space
  } cases[] = {
      {TextAlign::left, TextDirection::ltr, 0},     {TextAlign::right, TextDirection::ltr, 1},
      {TextAlign::center, TextDirection::ltr, 0.5}, {TextAlign::start, TextDirection::ltr, 0},
      {TextAlign::end, TextDirection::ltr, 1},      {TextAlign::start, TextDirection::rtl, 1},
      {TextAlign::end, TextDirection::rtl, 0},      {TextAlign::left, TextDirection::rtl, 0},
  };
  for (const Case& c : cases) {
    Paragraph p = make("short", {.align = c.align, .direction = c.dir}, w);
    LineMetrics m = p.lineMetrics().at(0);
    EXPECT_NEAR(m.left, (w - m.width) * c.expectedLeft, 1.0)
        << int(c.align) << " dir " << int(c.dir);
  }
  // Justified lines (all but the last) fill the width.
  Paragraph j = make(kLong, {.align = TextAlign::justify}, 200);
  auto lines = j.lineMetrics();
  ASSERT_GT(lines.size(), 2u);
  EXPECT_NEAR(lines[0].width, 200, 1.0);
  EXPECT_LT(lines.back().width, 199);
}

TEST(toolkit_painting_paragraph, stylesChangeMetrics) {
  Paragraph normal = make("Weights and spacing");
  EXPECT_GT(make("Weights and spacing", {.style = {.weight = FontWeight::bold}}).longestLine(),
            normal.longestLine());
  EXPECT_NEAR(make("Weights and spacing", {.style = {.letterSpacing = 2}}).longestLine(),
              normal.longestLine() + 2 * 19, 3.0);
  Paragraph tall = make("line\nline", {.style = {.fontSize = 10, .height = 3}});
  EXPECT_NEAR(tall.height(), 60, 0.5);
  EXPECT_NEAR(make("x", {.style = {.fontSize = 28}}).height(), normal.height() * 2, 2.0);
}

TEST(toolkit_painting_paragraph, runsKeepTheirOwnStyles) {
  Paragraph p({TextRun{"small ", {.fontSize = 10}}, TextRun{"BIG", {.fontSize = 30}}}, {});
  p.layout(kInfinity);
  EXPECT_EQ(p.text(), "small BIG");
  EXPECT_GT(p.height(), make("small", {.style = {.fontSize = 10}}).height() * 2);
  // The big run's caret is taller than the small run's.
  EXPECT_GT(p.caretRect(8).height(), p.caretRect(2).height() * 2);
}

TEST(toolkit_painting_paragraph, emptyTextStillHasALine) {
  Paragraph p = make("", {.style = {.fontSize = 16}});
  EXPECT_EQ(p.lineCount(), 1);
  EXPECT_GT(p.height(), 16);
  EXPECT_EQ(p.longestLine(), 0);
  EXPECT_GT(p.caretRect(0).height(), 16);
  EXPECT_EQ(p.indexForOffset({50, 5}), 0u);
}

TEST(toolkit_painting_paragraph, caretsAndHitTestingAgree) {
  const std::string text = "abc déf";
  Paragraph p = make(text);
  double prev = -1;
  for (size_t i : {0, 1, 2, 3, 4, 5, 7, 8}) {  // character boundaries ("é" is bytes 5 and 6)
    Rect caret = p.caretRect(i);
    EXPECT_GT(caret.left, prev) << i;
    prev = caret.left;
    EXPECT_EQ(p.indexForOffset({caret.left + 0.5, caret.center().dy}), i) << i;
  }
  EXPECT_EQ(p.caretRect(6), p.caretRect(5));  // inside "é": snaps to its start
  EXPECT_EQ(p.caretRect(999), p.caretRect(text.size()));
  EXPECT_EQ(p.indexForOffset({-20, 5}), 0u);
  EXPECT_EQ(p.indexForOffset({1e4, 5}), text.size());
}

TEST(toolkit_painting_paragraph, hitTestingLandsOnClusterBoundaries) {
  // Thai vowel and tone marks belong to their base: no index may fall inside a cluster.
  const std::string text = "ที่นี่";
  Paragraph p = make(text, {.style = {.fontSize = 30}});
  for (double x = 0; x < p.longestLine(); x += 1) {
    size_t i = p.indexForOffset({x, 10});
    EXPECT_TRUE(i == 0 || i == 9 || i == text.size()) << "x=" << x << " index " << i;
  }
}

TEST(toolkit_painting_paragraph, selectionCoversRangeOnEachLine) {
  Paragraph p = make("first line\nsecond line");
  auto all = p.selectionRects(0, p.text().size());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_LT(all[0].bottom, all[1].bottom);
  auto word = p.selectionRects(6, 10);  // "line" on the first line
  ASSERT_EQ(word.size(), 1u);
  EXPECT_NEAR(word[0].left, p.caretRect(6).left, 0.01);
  EXPECT_NEAR(word[0].right, p.caretRect(10).left, 0.01);
  EXPECT_TRUE(p.selectionRects(4, 4).empty());
  EXPECT_EQ(p.selectionRects(10, 6).size(), 1u);  // reversed ranges work too
}

TEST(toolkit_painting_paragraph, intrinsicWidthsBoundTheText) {
  Paragraph p = make("a few words, longestword");
  EXPECT_NEAR(p.maxIntrinsicWidth(), p.longestLine(), 0.01);
  EXPECT_NEAR(p.minIntrinsicWidth(), make("longestword").longestLine(), 1.0);
  // Independent of the current layout width and of maxLines.
  Paragraph capped = make("a few words, longestword", {.maxLines = 1}, 30);
  EXPECT_NEAR(capped.maxIntrinsicWidth(), p.maxIntrinsicWidth(), 0.01);
}

TEST(toolkit_painting_paragraph, pixelRatioDoesNotMoveText) {
  // Layout is in logical pixels; painting at 2x must put ink at twice the coordinates.
  Paragraph p = make("Hello ไทย", {.style = {.fontSize = 18}});
  auto inkBounds = [&](double dpr) {
    Bitmap bmp(int(200 * dpr), int(40 * dpr));
    {
      Canvas c(bmp, dpr);
      c.drawParagraph(p, {10, 5});
    }
    Rect r{1e9, 1e9, -1e9, -1e9};
    for (int y = 0; y < bmp.height(); ++y)
      for (int x = 0; x < bmp.width(); ++x)
        if (bmp.colorAt(x, y).alpha() > 128)
          r = r.expandToInclude(Rect::fromLTWH(x / dpr, y / dpr, 1 / dpr, 1 / dpr));
    return r;
  };
  Rect one = inkBounds(1), two = inkBounds(2);
  EXPECT_NEAR(one.left, two.left, 1.0);
  EXPECT_NEAR(one.right, two.right, 1.0);
  EXPECT_NEAR(one.top, two.top, 1.0);
  EXPECT_NEAR(one.bottom, two.bottom, 1.0);
}

TEST(toolkit_painting_paragraph, equalParagraphsShareOneCachedLayout) {
  const std::string text = "cache me, " + std::to_string(reinterpret_cast<uintptr_t>(&text));
  Paragraph a = make(text, {}, 120);
  a.height();
  size_t cached = paragraphCacheSize();
  Paragraph b = make(text, {}, 120);  // rebuilt from the same text and style
  EXPECT_EQ(b.height(), a.height());
  EXPECT_EQ(paragraphCacheSize(), cached);

  // Anything that changes the result is a different layout.
  make(text, {}, 121).height();
  make(text, {.style = {.color = colors::red}}, 120).height();
  make(text, {.maxLines = 1}, 120).height();
  EXPECT_EQ(paragraphCacheSize(), cached + 3);

  // A copy laid out in another width does not disturb the original.
  Paragraph c = a;
  c.layout(40);
  EXPECT_GT(c.lineCount(), a.lineCount());
  EXPECT_EQ(a.maxWidth(), 120);
  EXPECT_EQ(b.lineCount(), a.lineCount());
}

TEST(toolkit_painting_paragraph, materialIconsAreDrawnByLigatureOrCodepoint) {
  ASSERT_TRUE(ensureMaterialIconsFont());
  // U+E88A is "home" in the icon font.
  Paragraph icon = make("\uE88A", {.style = {.families = {kMaterialIconsFamily}, .fontSize = 24}});
  EXPECT_EQ(icon.unknownGlyphCount(), 0);
  EXPECT_NEAR(icon.longestLine(), 24, 0.5);  // icon glyphs are square
}

TEST(toolkit_painting_paragraph, registeringAFontFileChecksTheFile) {
  EXPECT_THROW(registerFontFile("/nonexistent/font.ttf"), PaintingError);
  EXPECT_THROW(registerFontFile("/etc/hostname"), PaintingError);
  auto file = findMaterialIconsFontFile();
  ASSERT_TRUE(file.has_value());
  EXPECT_NO_THROW(registerFontFile(*file));  // again: harmless
  EXPECT_TRUE(hasFontFamily("Noto Sans"));
  EXPECT_FALSE(hasFontFamily("No Such Family 12345"));
}

}  // namespace
}  // namespace toolkit
