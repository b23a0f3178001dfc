// One frame of a 3-column grid of 60 cards (image placeholder, two text lines, rounded clip,
// shadow) at 1280x720: text laid out anew each frame, as after a rebuild, then painted.
// The widget layer adds its own cost on top; this is the floor painting sets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "toolkit/painting/painting.h"

namespace toolkit {
namespace {

constexpr int kCards = 60;
constexpr int kColumns = 3;
constexpr double kWidth = 1280, kHeight = 720, kGap = 16, kCardHeight = 236, kImageHeight = 160;

// A thumbnail as the image widget holds it: decoded at the card's display size in device pixels.
Image placeholder(double width, double height) {
  Bitmap px(int(std::lround(width)), int(std::lround(height)));
  Canvas c(px);
  c.drawRect(Rect::fromLTWH(0, 0, width, height),
             Paint{.shader = LinearGradient::evenly({0, 0}, {width, height},
                                                    {Color(0xFF90CAF9), Color(0xFFCE93D8)})});
  return Image::fromBitmap(std::move(px));
}

struct CardText {
  Paragraph title;
  Paragraph subtitle;
};

// `salt` changes every text (a new frame of new data); 0 rebuilds the same texts.
std::vector<CardText> layoutTexts(double cardWidth, int64_t salt = 0) {
  std::vector<CardText> out;
  out.reserve(kCards);
  for (int i = 0; i < kCards; ++i) {
    // Appended, not `" " + ...`: GCC 12 misreports that concatenation (-Wrestrict).
    std::string suffix;
    if (salt) suffix.append(" ").append(std::to_string(salt));
    Paragraph title("Somchai " + std::to_string(i) + suffix + " · สมชาย",
                    {.style = {.fontSize = 16, .weight = FontWeight::semiBold}, .maxLines = 1});
    Paragraph subtitle(
        "Phnom Penh ភ្នំពេញ, 3 km away 🇰🇭 — online now, likes hiking and coffee" + suffix,
        {.style = {.fontSize = 13, .color = Color(0xFF757575)}, .maxLines = 1});
    title.layout(cardWidth - 24);
    subtitle.layout(cardWidth - 24);
    benchmark::DoNotOptimize(title.height() + subtitle.height());
    out.push_back({std::move(title), std::move(subtitle)});
  }
  return out;
}

void paintGrid(Canvas& c, const std::vector<CardText>& texts, const Image& image,
               double cardWidth) {
  c.clear(Color(0xFFF5F5F5));
  std::vector<BoxShadow> shadows = elevationShadows(2);
  for (int i = 0; i < kCards; ++i) {
    double x = kGap + (i % kColumns) * (cardWidth + kGap);
    double y = kGap + (i / kColumns) * (kCardHeight + kGap);
    Rect card = Rect::fromLTWH(x, y, cardWidth, kCardHeight);
    if (c.quickReject(card.inflate(16))) continue;  // below the fold
    RRect rr{card, BorderRadius::circular(12)};
    c.drawShadows(rr, shadows, /*coveredByOpaqueBox=*/true);
    c.save();
    c.clipRRect(rr);
    c.drawRect(card, Paint{.color = colors::white});
    c.drawImageRect(image, Rect::fromLTWH(0, 0, image.width(), image.height()),
                    Rect::fromLTWH(x, y, image.width() / c.devicePixelRatio(),
                                   image.height() / c.devicePixelRatio()),
                    FilterQuality::low);
    c.drawParagraph(texts[i].title, {x + 12, y + kImageHeight + 10});
    c.drawParagraph(texts[i].subtitle, {x + 12, y + kImageHeight + 36});
    c.restore();
  }
}

double cardWidth() {
  return (kWidth - (kColumns + 1) * kGap) / kColumns;
}

// Arg: device pixel ratio x10. The grid is rebuilt each frame from unchanged data, as after a
// setState elsewhere: paragraphs are created anew and find their layouts in the cache.
void BM_CardGridFrame(benchmark::State& state) {
  double dpr = state.range(0) / 10.0;
  Bitmap frame(int(kWidth * dpr), int(kHeight * dpr));
  Image image = placeholder(cardWidth() * dpr, kImageHeight * dpr);
  for (auto _ : state) {
    std::vector<CardText> texts = layoutTexts(cardWidth());
    Canvas c(frame, dpr);
    paintGrid(c, texts, image, cardWidth());
    c.flush();
  }
}
BENCHMARK(BM_CardGridFrame)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);

// The worst case: every text is new each frame, so all 120 paragraphs are shaped.
void BM_CardGridFrameNewTexts(benchmark::State& state) {
  double dpr = state.range(0) / 10.0;
  Bitmap frame(int(kWidth * dpr), int(kHeight * dpr));
  Image image = placeholder(cardWidth() * dpr, kImageHeight * dpr);
  static int64_t salt = 0;  // never repeats, also across repetitions
  for (auto _ : state) {
    std::vector<CardText> texts = layoutTexts(cardWidth(), ++salt);
    Canvas c(frame, dpr);
    paintGrid(c, texts, image, cardWidth());
    c.flush();
  }
}
BENCHMARK(BM_CardGridFrameNewTexts)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CardGridPaintOnly(benchmark::State& state) {
  double dpr = state.range(0) / 10.0;
  Bitmap frame(int(kWidth * dpr), int(kHeight * dpr));
  Image image = placeholder(cardWidth() * dpr, kImageHeight * dpr);
  std::vector<CardText> texts = layoutTexts(cardWidth());
  for (auto _ : state) {
    Canvas c(frame, dpr);
    paintGrid(c, texts, image, cardWidth());
    c.flush();
  }
}
BENCHMARK(BM_CardGridPaintOnly)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);

// Shaping cost alone: 120 new paragraphs.
void BM_CardTextLayout(benchmark::State& state) {
  static int64_t salt = 0;  // never repeats, also across repetitions
  for (auto _ : state)
    benchmark::DoNotOptimize(layoutTexts(cardWidth(), ++salt).size());
  state.SetItemsProcessed(state.iterations() * kCards * 2);
}
BENCHMARK(BM_CardTextLayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace toolkit

BENCHMARK_MAIN();
