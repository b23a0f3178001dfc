// Layout: constraints arithmetic and the boxes rows, columns, stacks and friends produce,
// checked against hand-computed rectangles.
#include <gtest/gtest.h>

#include "harness.h"

namespace toolkit {
namespace {

using testing_support::box;
using testing_support::Harness;

// Tests rebuild keys from the same string and rely on `findByKey` matching them by value.
KeyPtr k(const char* s) {
  return valueKey(s);
}

TEST(toolkit_widgets_layout, BoxConstraintsArithmetic) {
  // The bounds are minWidth 10, maxWidth 100, minHeight 20, maxHeight 200, in that field order.
  const BoxConstraints c{10, 100, 20, 200};
  // Each axis is clamped separately: width 5 rises to 10 and height 500 falls to 200.
  EXPECT_EQ(c.constrain({5, 500}), (Size{10, 200}));
  EXPECT_EQ(c.biggest(), (Size{100, 200}));
  EXPECT_EQ(c.smallest(), (Size{10, 20}));
  EXPECT_EQ(c.loosen(), (BoxConstraints{0, 100, 0, 200}));
  // 8 per side horizontally and 15 per side vertically: 100-16=84 and 200-30=170, while the
  // minimums 10-16 and 20-30 clamp to 0.
  EXPECT_EQ(c.deflate(EdgeInsets::symmetric(8, 15)), (BoxConstraints{0, 84, 0, 170}));
  // Deflating more than the maximum never goes negative.
  EXPECT_EQ(c.deflate(EdgeInsets::all(150)), (BoxConstraints{0, 0, 0, 0}));
  // Only the width is pinned; the height stays unbounded.
  EXPECT_EQ(BoxConstraints::tightFor(30).minWidth, 30);
  EXPECT_FALSE(BoxConstraints::tightFor(30).hasBoundedHeight());
  EXPECT_TRUE(BoxConstraints::tight({3, 4}).isTight());
  // `enforce` clamps each bound into c's range: min width 0 becomes 10, min height 0 becomes 20,
  // and both maxima of 50 already fit.
  EXPECT_EQ((BoxConstraints{0, 50, 0, 50}).enforce(c), (BoxConstraints{10, 50, 20, 50}));
  // Every bound of the expanding constraints is pulled into c's range, ending at c's maxima 100
  // and 200.
  EXPECT_EQ(BoxConstraints::expand().enforce(c), (BoxConstraints{100, 100, 200, 200}));
  // A width of 500 clamps to 100 and is pinned there, while a height of -1 leaves the 20..200
  // range untouched.
  EXPECT_EQ(c.tighten(500, -1), (BoxConstraints{100, 100, 20, 200}));
}

// A row 400 wide of boxes 50, 30 and 20 wide (100 in all, 300 free).
TEST(toolkit_widgets_layout, RowMainAxisAlignmentPlacesChildren) {
  struct Case {
    MainAxisAlignment alignment;
    double a, b, c;  // expected left edges
  };
  // 300 px are free. Center puts a at 150. spaceBetween gives 2 gaps of 150, so b=50+150=200 and
  // c=200+30+150=380. spaceAround gives each child 100, half of it at the ends, so a=50,
  // b=50+50+100=200 and c=200+30+100=330. spaceEvenly gives 4 gaps of 75, so a=75, b=75+50+75=200
  // and c=200+30+75=305.
  const Case cases[] = {
      {MainAxisAlignment::start, 0, 50, 80},
      {MainAxisAlignment::end, 300, 350, 380},
      {MainAxisAlignment::center, 150, 200, 230},
      {MainAxisAlignment::spaceBetween, 0, 200, 380},
      {MainAxisAlignment::spaceAround, 50, 200, 330},
      {MainAxisAlignment::spaceEvenly, 75, 200, 305},
  };
  for (const Case& c : cases) {
    // A fresh harness per case lays out each row from scratch, with no state left over from the
    // previous case.
    Harness h;
    h.pump(
        make<Row>({.mainAxisAlignment = c.alignment,
                   .children = {box(50, 10, k("a")), box(30, 10, k("b")), box(20, 10, k("c"))}}));
    // The alignment's enum value labels any failure inside this iteration.
    SCOPED_TRACE(int(c.alignment));
    EXPECT_EQ(Harness::rectOf(h.findByKey(k("a"))).left, c.a);
    EXPECT_EQ(Harness::rectOf(h.findByKey(k("b"))).left, c.b);
    EXPECT_EQ(Harness::rectOf(h.findByKey(k("c"))).left, c.c);
    // Vertically centred in the 300 high row.
    EXPECT_EQ(Harness::rectOf(h.findByKey(k("a"))).top, 145);
  }
}

TEST(toolkit_widgets_layout, ColumnCrossAxisAlignment) {
  struct Case {
    CrossAxisAlignment alignment;
    Rect expected;  // of a 40x20 child in a 400x300 column
  };
  // With a 400 wide column, end puts the child at 400-40=360 and center at (400-40)/2=180.
  const Case cases[] = {
      {CrossAxisAlignment::start, Rect::fromLTWH(0, 0, 40, 20)},
      {CrossAxisAlignment::end, Rect::fromLTWH(360, 0, 40, 20)},
      {CrossAxisAlignment::center, Rect::fromLTWH(180, 0, 40, 20)},
      // Stretch forces the full width; the height stays the child's own.
      {CrossAxisAlignment::stretch, Rect::fromLTWH(0, 0, 400, 20)},
  };
  for (const Case& c : cases) {
    Harness h;
    // Under stretch the child gets no width of its own, so the column's forced full width decides
    // it; the other cases use a fixed 40.
    h.pump(make<Column>(
        {.crossAxisAlignment = c.alignment,
         .children = {make<SizedBox>({.key = k("x"),
                                      .width = c.alignment == CrossAxisAlignment::stretch
                                                   ? std::nullopt
                                                   : std::optional<double>(40),
                                      .height = 20})}}));
    SCOPED_TRACE(int(c.alignment));
    EXPECT_EQ(Harness::rectOf(h.findByKey(k("x"))), c.expected);
  }
}

TEST(toolkit_widgets_layout, FlexibleChildrenShareTheFreeSpace) {
  Harness h;
  h.pump(make<Row>(
      {.spacing = 10,
       .children = {box(90, 10, k("fixed")), make<Expanded>({.child = box(1, 10, k("one"))}),
                    make<Expanded>({.flex = 2, .child = box(1, 10, k("two"))}),
                    make<Flexible>({.child = box(20, 10, k("loose"))})}}));
  // 400 - 90 - 3 gaps of 10 = 280 free, split 1:2:1 = 70, 140, (at most) 70.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("one"))), Rect::fromLTWH(100, 145, 70, 10));
  // two starts after one and a gap: 100+70+10=180. loose starts at 180+140+10=330.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("two"))), Rect::fromLTWH(180, 145, 140, 10));
  // A loose child keeps its own width within its share.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("loose"))), Rect::fromLTWH(330, 145, 20, 10));
}

TEST(toolkit_widgets_layout, MinMainAxisSizeShrinksToChildrenAndCentres) {
  Harness h;
  h.pump(make<Center>({.child = make<Column>({.key = k("col"),
                                              .mainAxisSize = MainAxisSize::min,
                                              .children = {box(40, 30), box(60, 20)}})}));
  // The column shrinks to its widest child (60) and the summed heights (30+20=50), then centres at
  // ((400-60)/2, (300-50)/2) = (170, 125).
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("col"))), Rect::fromLTWH(170, 125, 60, 50));
}

TEST(toolkit_widgets_layout, RowOverflowIsMeasured) {
  Harness h;
  h.pump(make<Row>({.key = k("row"), .children = {box(300, 10), box(200, 10)}}));
  // This assumes a `Row`'s render object is a `RenderFlex`. The children need 300+200=500 of the
  // 400 available, which leaves 100 over.
  auto* flex = static_cast<RenderFlex*>(h.findByKey(k("row"))->findRenderObject());
  EXPECT_EQ(flex->overflow(), 100);
}

TEST(toolkit_widgets_layout, StackPositionsChildren) {
  Harness h;
  h.pump(make<Center>(
      {.child = make<Stack>(
           {.key = k("stack"),
            .alignment = Alignment::center(),
            .children = {
                box(200, 100, k("base")),
                make<Positioned>({.top = 5, .right = 5, .child = box(20, 20, k("badge"))}),
                make<Positioned>(
                    {.left = 10, .right = 10, .bottom = 10, .child = box(1, 30, k("strip"))}),
                box(50, 50, k("centred")),
                make<Positioned>({.left = 0,
                                  .top = 0,
                                  .width = 40,
                                  .height = 60,
                                  .child = box(1, 1, k("sized"))})}})}));
  // The stack takes the size of its non-positioned children and sits centred (100, 100).
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("stack"))), Rect::fromLTWH(100, 100, 200, 100));
  // Right 5 puts the badge's left at 100+200-5-20=275, and top 5 gives 100+5=105.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("badge"))), Rect::fromLTWH(275, 105, 20, 20));
  // With both left and right set, the 1-wide child is stretched to 200-10-10=180 at x 110. Bottom
  // 10 with height 30 gives top 100+100-10-30=160.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("strip"))), Rect::fromLTWH(110, 160, 180, 30));
  // A non-positioned child follows the stack's centre alignment: 100+(200-50)/2=175 and
  // 100+(100-50)/2=125.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("centred"))), Rect::fromLTWH(175, 125, 50, 50));
  // An explicit width and height override the 1x1 child's own size.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("sized"))), Rect::fromLTWH(100, 100, 40, 60));
}

// Padding 1,2,3,4 makes a 14x16 box centred at (193,142), which puts the child at (194,144).
// Bottom-right alignment gives 400-10=390 and 300-20=280. Size factors make 10*2 by 20*1.5 =
// 20x30, centred at (190,135). Aspect ratio 2 on a width of 120 gives a height of 60.
TEST(toolkit_widgets_layout, SingleChildBoxes) {
  struct Case {
    const char* name;
    WidgetPtr widget;  // holds a child keyed "c"
    Rect expected;
  };
  // The 10x150 child is clamped to 50x100 and centred at (175,100). Margin left 10 plus padding 5
  // gives x 15, and margin top 20 plus padding 5 gives y 25, inside 60-10 by 40-10. The FittedBox
  // itself is keyed and fills its 100x100 parent. The childless `Container` fills the 400 width
  // while `LimitedBox` caps the unbounded column height at 50.
  const Case cases[] = {
      {"padding in center",
       make<Center>({.child = make<Padding>({.padding = EdgeInsets::fromLTRB(1, 2, 3, 4),
                                             .child = box(10, 10, k("c"))})}),
       Rect::fromLTWH(194, 144, 10, 10)},
      {"align bottom right",
       make<Align>({.alignment = Alignment::bottomRight(), .child = box(10, 20, k("c"))}),
       Rect::fromLTWH(390, 280, 10, 20)},
      {"align with factors shrinks",
       make<Center>(
           {.child = make<Align>(
                {.key = k("c"), .widthFactor = 2, .heightFactor = 1.5, .child = box(10, 20)})}),
       Rect::fromLTWH(190, 135, 20, 30)},
      {"aspect ratio from width",
       make<Column>(
           {.crossAxisAlignment = CrossAxisAlignment::start,
            .children = {make<SizedBox>(
                {.width = 120,
                 .child = make<AspectRatio>({.aspectRatio = 2, .child = box(1, 1, k("c"))})})}}),
       Rect::fromLTWH(0, 0, 120, 60)},
      {"constrained box min size",
       make<Center>(
           {.child = make<ConstrainedBox>(
                {.constraints = {.minWidth = 50, .maxWidth = 100, .minHeight = 0, .maxHeight = 100},
                 .child = box(10, 150, k("c"))})}),
       Rect::fromLTWH(175, 100, 50, 100)},
      {"container margin, padding, size",
       make<Align>({.alignment = Alignment::topLeft(),
                    .child = make<Container>({.padding = EdgeInsets::all(5),
                                              .width = 60,
                                              .height = 40,
                                              .margin = EdgeInsets::only(10, 20),
                                              .child = make<SizedBox>({.key = k("c")})})}),
       Rect::fromLTWH(15, 25, 50, 30)},
      {"fitted box scales down",
       make<Center>({.child = make<SizedBox>(
                         {.width = 100,
                          .height = 100,
                          .child = make<FittedBox>({.key = k("c"), .child = box(200, 100)})})}),
       Rect::fromLTWH(150, 100, 100, 100)},
      {"limited box in unbounded column",
       make<Column>({.crossAxisAlignment = CrossAxisAlignment::start,
                     .children = {make<LimitedBox>(
                         {.maxHeight = 50,
                          .child = make<Container>({.key = k("c"), .color = colors::red})})}}),
       Rect::fromLTWH(0, 0, 400, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.pump(c.widget);
    // Stops this case when key "c" is missing or duplicated, so `rectOf` is never handed null.
    ASSERT_NE(h.findByKey(k("c")), nullptr);
    EXPECT_EQ(Harness::rectOf(h.findByKey(k("c"))), c.expected);
  }
}

TEST(toolkit_widgets_layout, WrapBreaksIntoRuns) {
  Harness h;
  WidgetList chips;
  for (int i = 0; i < 5; ++i)
    chips.push_back(box(120, 20, valueKey(i)));
  h.pump(make<Wrap>({.spacing = 10, .runSpacing = 5, .children = chips}));
  // 120 + 10 + 120 + 10 + 120 = 380 fits in 400; the fourth starts a new run.
  EXPECT_EQ(Harness::rectOf(h.findByKey(valueKey(2))), Rect::fromLTWH(260, 0, 120, 20));
  // The second run starts below the first one's height plus the run spacing: 20+5=25.
  EXPECT_EQ(Harness::rectOf(h.findByKey(valueKey(3))), Rect::fromLTWH(0, 25, 120, 20));
  // 120 + a spacing of 10 = 130.
  EXPECT_EQ(Harness::rectOf(h.findByKey(valueKey(4))), Rect::fromLTWH(130, 25, 120, 20));
}

TEST(toolkit_widgets_layout, SafeAreaPadsByMediaPaddingOnce) {
  Harness h;
  // The result below shows `only` reads left, top, right, bottom: top 24 and bottom 10.
  h.binding().setWindowMetrics({.size = {400, 300},
                                .devicePixelRatio = 1,
                                .padding = EdgeInsets::only(0, 24, 0, 10),
                                .viewInsets = {}});
  // The -1 sentinel shows the builder actually ran and overwrote it.
  EdgeInsets innerPadding = EdgeInsets::all(-1);
  h.pump(make<SafeArea>(
      {.minimum = EdgeInsets::all(4), .child = make<Builder>({.builder = [&](BuildContext& c) {
                                        innerPadding = MediaQuery::of(c).padding;
                                        return make<SizedBox>({.key = k("c")});
                                      }})}));
  // Read as left, top, right, bottom: each edge takes the larger of padding and minimum, so
  // left/right 4, top 24, bottom 300-10=290.
  EXPECT_EQ(Harness::rectOf(h.findByKey(k("c"))), (Rect{4, 24, 396, 290}));
  // Descendants see the padding as consumed, so a nested SafeArea does not pad again.
  EXPECT_EQ(innerPadding, EdgeInsets{});
}

TEST(toolkit_widgets_layout, TextSizesToItsLinesAndEllipsisCapsThem) {
  Harness h;
  const std::string longText =
      "A fairly long sentence that certainly needs more than one line in a narrow box.";
  h.pump(make<Column>(
      {.crossAxisAlignment = CrossAxisAlignment::start,
       .children = {make<SizedBox>({.width = 120,
                                    .child = make<Text>({.key = k("wrapped"), .data = longText})}),
                    make<SizedBox>({.width = 120,
                                    .child = make<Text>({.key = k("one"),
                                                         .data = longText,
                                                         .overflow = TextOverflow::ellipsis,
                                                         .maxLines = 1})}),
                    make<Text>({.key = k("short"), .data = "Hi"})}}));
  const Rect wrapped = Harness::rectOf(h.findByKey(k("wrapped")));
  const Rect one = Harness::rectOf(h.findByKey(k("one")));
  const Rect shortText = Harness::rectOf(h.findByKey(k("short")));
  EXPECT_EQ(wrapped.width(), 120);
  // More than 2.5 single-line heights means the text wrapped onto at least three lines.
  EXPECT_GT(wrapped.height(), 2.5 * one.height());
  EXPECT_GT(one.height(), 10);
  EXPECT_LT(shortText.width(), 40);  // shrink-wrapped, not the column's width
  // The ellipsized text and the short text each take exactly one line at the same style, so their
  // heights match.
  EXPECT_EQ(shortText.height(), one.height());
}

// Counts its layouts; sized by a fixed size.
class RenderCounting final : public RenderBox {
 public:
  // `layouts` must outlive the render object; each layout increments the counter it points to.
  explicit RenderCounting(int* layouts) : layouts_(layouts) {}
  Size want{10, 10};

 protected:
  void performLayout() override {
    ++*layouts_;
    // `want` is clamped to the incoming constraints, so tight constraints override it.
    size_ = constraints().constrain(want);
  }

 private:
  int* layouts_;
};

class Counting final : public LeafRenderObjectWidget {
 public:
  Counting(int* layouts, Size want, KeyPtr key = nullptr)
      : LeafRenderObjectWidget(std::move(key)), layouts_(layouts), want_(want) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    auto r = std::make_unique<RenderCounting>(layouts_);
    r->want = want_;
    return r;
  }
  // Layout is marked dirty only when the wanted size changes. An identical rebuild leaves the
  // render object clean, which is what keeps the sibling counts steady below.
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    auto& r = static_cast<RenderCounting&>(ro);
    if (r.want != want_) {
      r.want = want_;
      r.markNeedsLayout();
    }
  }

 private:
  int* layouts_;
  Size want_;
};

TEST(toolkit_widgets_layout, RelayoutStaysInsideTightBoundaries) {
  Harness h;
  int outerLayouts = 0, innerLayouts = 0, siblingLayouts = 0;
  // The inner box sits under `Center` inside a tight 100x100 `SizedBox`, so the `SizedBox`'s size
  // never depends on it. The other two boxes are direct column children.
  auto tree = [&](Size innerWant) {
    return make<Column>(
        {.children = {make<SizedBox>({.width = 100,
                                      .height = 100,
                                      .child = make<Center>(
                                          {.child = make<Counting>(&innerLayouts, innerWant)})}),
                      make<Counting>(&siblingLayouts, Size{20, 20}),
                      make<Counting>(&outerLayouts, Size{30, 30})}});
  };
  h.pump(tree({10, 10}));
  ASSERT_EQ(innerLayouts, 1);
  ASSERT_EQ(siblingLayouts, 1);
  // The inner box changes size; the tight SizedBox keeps the change from reaching the column.
  h.pump(tree({40, 40}));
  EXPECT_EQ(innerLayouts, 2);
  // The siblings were rebuilt with unchanged sizes, so `updateRenderObject` left them clean.
  EXPECT_EQ(siblingLayouts, 1);
  EXPECT_EQ(outerLayouts, 1);
  // A frame with nothing dirty lays out nothing.
  h.pump();
  EXPECT_EQ(innerLayouts, 2);
}

}  // namespace
}  // namespace toolkit
