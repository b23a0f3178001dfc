// Text boxes as painted: where aligned lines land inside boxes wider than the text, and that a
// run keeps its own style when it differs from the paragraph's base style.
#include <gtest/gtest.h>

#include <optional>

#include "harness.h"

namespace toolkit {
namespace {

using testing_support::Harness;

// Horizontal extent of the dark pixels inside a window rect (logical = device pixels here).
struct Ink {
  // -1 means no dark pixel was found; both edges are inclusive pixel columns.
  int left = -1, right = -1;
  double center() const { return (left + right) / 2.0; }
};
// Each pixel inside r, with bounds truncated to `int`, is scanned. A pixel counts as ink when its
// channel sum is at most 3*128, so the mean is at most 128. Only the horizontal extent is kept.
Ink inkIn(const Bitmap& b, const Rect& r) {
  Ink ink;
  for (int y = int(r.top); y < int(r.bottom); ++y) {
    for (int x = int(r.left); x < int(r.right); ++x) {
      const Color c = b.colorAt(x, y);
      if (c.red() + c.green() + c.blue() > 3 * 128) continue;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      if (x > ink.right) ink.right = x;
    }
  }
  return ink;
}

enum class Where { left, middle, right };

struct AlignCase {
  const char* name;
  TextAlign align;
  Where where;
};

class AlignedText : public ::testing::TestWithParam<AlignCase> {};

// A short word in a 300 px box: under tight constraints (a sized box) and stretched by a column,
// the text sits where its alignment says within the whole box, not at its start.
TEST_P(AlignedText, SitsAtItsAlignmentWithinTheBoxWidth) {
  const AlignCase& tc = GetParam();
  const double kBox = 300;
  Harness h({400, 200});
  h.pump(make<Align>({
      .alignment = Alignment::topLeft(),
      .child = make<Column>({
          .mainAxisSize = MainAxisSize::min,
          .crossAxisAlignment = CrossAxisAlignment::start,
          .children =
              {make<SizedBox>(
                   {.width = kBox,
                    .child = make<Text>(
                        {.key = valueKey("tight"), .data = "word", .textAlign = tc.align})}),
               make<SizedBox>({
                   .width = kBox,
                   .child = make<Column>({
                       .crossAxisAlignment = CrossAxisAlignment::stretch,
                       .children = {make<Text>(
                           {.key = valueKey("stretched"), .data = "word", .textAlign = tc.align})},
                   }),
               })},
      }),
  }));
  for (const char* key : {"tight", "stretched"}) {
    SCOPED_TRACE(key);
    const Rect box = Harness::rectOf(h.findByKey(valueKey(key)));
    // Both boxes must span the full 300, otherwise a text painted at its own start could still
    // pass the alignment checks.
    ASSERT_EQ(box.width(), kBox);
    const Ink ink = inkIn(h.bitmap(), box);
    ASSERT_GE(ink.left, 0) << "no text painted";
    // Ink under 60 px wide confirms a single short word rather than a box-wide smear.
    ASSERT_LT(ink.right - ink.left, 60) << "expected a short word";
    switch (tc.where) {
      case Where::left:
        EXPECT_LT(ink.left - box.left, 4);
        break;
      case Where::middle:
        EXPECT_NEAR(ink.center(), box.left + kBox / 2, 4);
        break;
      case Where::right:
        // `box.right` is exclusive while `ink.right` is an inclusive column, so the last column is
        // `box.right - 1`; a box ending at 300 has 299 as its last column.
        EXPECT_LT(box.right - 1 - ink.right, 4);
        break;
    }
  }
}

// The name generator uses each case's name as the test suffix. The cases expect start to land like
// left and end like right.
INSTANTIATE_TEST_SUITE_P(toolkit_widgets_text, AlignedText,
                         ::testing::Values(AlignCase{"start", TextAlign::start, Where::left},
                                           AlignCase{"left", TextAlign::left, Where::left},
                                           AlignCase{"center", TextAlign::center, Where::middle},
                                           AlignCase{"end", TextAlign::end, Where::right},
                                           AlignCase{"right", TextAlign::right, Where::right}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(toolkit_widgets_text, CenteredLinesOfWrappedTextCentreInTheBox) {
  Harness h({400, 200});
  h.pump(make<Align>({
      .alignment = Alignment::topLeft(),
      .child = make<SizedBox>({.width = 300,
                               .child = make<Text>({.key = valueKey("t"),
                                                    .data = "short\nA much longer second line",
                                                    .textAlign = TextAlign::center})}),
  }));
  const Rect box = Harness::rectOf(h.findByKey(valueKey("t")));
  // This assumes exactly two lines of equal height, so each half of the box holds one line.
  const double lineHeight = box.height() / 2;
  const Ink first = inkIn(h.bitmap(), Rect::fromLTWH(box.left, box.top, box.width(), lineHeight));
  const Ink second =
      inkIn(h.bitmap(), Rect::fromLTWH(box.left, box.top + lineHeight, box.width(), lineHeight));
  // The box is 300 wide, so its centre is `box.left + 150`; both lines must centre there whatever
  // their lengths.
  EXPECT_NEAR(first.center(), box.left + 150, 4);
  EXPECT_NEAR(second.center(), box.left + 150, 4);
}

// A text box whose single run is styled apart from the paragraph's base style, as a render
// object user (an editor, a label with a theme default) may configure it.
class SingleRunText final : public LeafRenderObjectWidget {
 public:
  // The config is stored and reapplied through `setConfig` on both creation and every update.
  explicit SingleRunText(RenderParagraph::Config config)
      : LeafRenderObjectWidget(nullptr), config_(std::move(config)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    auto r = std::make_unique<RenderParagraph>();
    r->setConfig(config_);
    return r;
  }
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    static_cast<RenderParagraph&>(ro).setConfig(config_);
  }

 private:
  RenderParagraph::Config config_;
};

TEST(toolkit_widgets_text, SingleRunKeepsItsOwnStyle) {
  // The base style differs from the run's style in both size (12 vs 32) and colour, so either
  // leaking through would change height or red count.
  const TextStyle base{.fontSize = 12, .color = colors::black};
  const TextStyle big{.fontSize = 32, .color = colors::red};
  // Each call builds a fresh harness. The box sits top-left, so counting from the origin to its
  // bottom-right covers exactly the painted box.
  auto render = [&](std::vector<TextRun> runs) {
    Harness h({300, 100});
    h.pump(make<Align>({
        .alignment = Alignment::topLeft(),
        .child = std::make_shared<SingleRunText>(
            RenderParagraph::Config{.runs = std::move(runs), .style = {.style = base}}),
    }));
    auto all = h.findAllOfType<SingleRunText>();
    EXPECT_EQ(all.size(), 1u);
    const Rect r = Harness::rectOf(all.front());
    int red = 0;
    for (int y = 0; y < int(r.bottom); ++y)
      for (int x = 0; x < int(r.right); ++x) {
        const Color c = h.bitmap().colorAt(x, y);
        // Strongly red pixels only: red above 200, green and blue below 80.
        red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
      }
    return std::pair{r.height(), red};
  };
  const auto [oneRunHeight, oneRunRed] = render({{"Big", big}});
  // Adding an empty run with the same style should change neither the height nor the painted red.
  const auto [twoRunHeight, twoRunRed] = render({{"Big", big}, {"", big}});
  // A height above 32 shows the run's 32 px font was used, not the base 12.
  EXPECT_GT(oneRunHeight, 32);
  EXPECT_EQ(oneRunHeight, twoRunHeight);
  EXPECT_GT(oneRunRed, 50);
  // The red counts may differ by up to 10% of the two-run count plus 1.
  EXPECT_NEAR(oneRunRed, twoRunRed, twoRunRed / 10 + 1);
}

}  // namespace
}  // namespace toolkit
