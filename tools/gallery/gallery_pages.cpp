/*
 * Builds each page of the widget gallery as a widget tree, coloured from a Palette chosen by
 * brightness. Small helpers (styled, label, caption, swatch, section, pageFrame) set the shared
 * look: each page function collects its demos into titled sections and hands them to pageFrame,
 * which lays them out under a heading. pages() lists the pages with their window size, builder and
 * optional tap key, and the renderer builds every page once per brightness. TapDemo is the one
 * stateful widget: a tap counter whose rebuilt frame shows the tap. The controls page ignores the
 * palette and takes its colours from an App theme instead.
 */
#include "gallery_pages.h"

#include <string>

#include "toolkit/painting/shadow.h"
#include "toolkit/shell/app.h"
#include "toolkit/shell/scaffold.h"
#include "toolkit/testing/control_samples.h"
#include "toolkit/widgets/framework/state.h"
#include "toolkit/widgets/gestures/detector.h"
#include "toolkit/widgets/widgets/basic.h"
#include "toolkit/widgets/widgets/container.h"
#include "toolkit/widgets/widgets/flex.h"
#include "toolkit/widgets/widgets/media_query.h"
#include "toolkit/widgets/widgets/safe_area.h"
#include "toolkit/widgets/widgets/stack.h"
#include "toolkit/widgets/widgets/text.h"

namespace gallery {

using namespace toolkit;

// Only Brightness::dark picks the first set; any other value falls through to the light set. Every
// helper and page reads its colours from this result, so a new colour needs a Palette field filled
// in both branches.
Palette paletteFor(Brightness brightness) {
  if (brightness == Brightness::dark) {
    return {.background = Color(0xFF121212),
            .surface = Color(0xFF2A2A2E),
            .onSurface = Color(0xFFECECEC),
            .muted = Color(0xFFA0A0A8),
            .accent = Color(0xFF8AB4F8),
            .onAccent = Color(0xFF0B1F3A)};
  }
  // The designated initialisers must follow Palette's declaration order, as C++ requires, so a
  // reordered or inserted field must be matched here and in the dark branch.
  return {.background = Color(0xFFF3F4F6),
          .surface = colors::white,
          .onSurface = Color(0xFF1F2329),
          .muted = Color(0xFF6B7280),
          .accent = Color(0xFF1A73E8),
          .onAccent = colors::white};
}

namespace {

// Window size shared by the first five pages in pages(); only the controls page uses the larger
// size below.
constexpr Size kPageSize{960, 720};
// Two columns of controls, each as wide as the controls tests' window.
constexpr Size kControlsPageSize{1440, 900};
// The same string keys TapDemo's GestureDetector and is the gestures page's tapKey. The renderer
// finds the tap target by this key and throws when it is absent, so both uses must stay in step.
constexpr const char* kTapDemoKey = "tap-demo";

// Sets only colour, size and weight, with defaults of 14 and normal. Every other field keeps the
// override's default, so callers such as textPage can set italic, underline or spacing on the
// result afterwards.
TextStyleOverride styled(Color color, double size = 14, FontWeight weight = FontWeight::normal) {
  TextStyleOverride s;
  s.color = color;
  s.fontSize = size;
  s.weight = weight;
  return s;
}

// Body text in onSurface, the palette colour meant to be read on the section surface.
WidgetPtr label(const std::string& text, const Palette& p, double size = 14) {
  return make<Text>({.data = text, .style = styled(p.onSurface, size)});
}

// Small muted text at 12, used for the names under demo tiles and row strips.
WidgetPtr caption(const std::string& text, const Palette& p) {
  return make<Text>({.data = text, .style = styled(p.muted, 12)});
}

// A titled block on the page's surface colour.
WidgetPtr section(const std::string& title, WidgetPtr body, const Palette& p) {
  // The title is in accent, bold at 13, 8 px above the body. The column is min-sized, so the block
  // shrinks to its content, which lets pageFrame's Wrap fit several sections on one run.
  BoxDecoration d;
  d.color = p.surface;
  d.borderRadius = BorderRadius::circular(10);
  return make<Container>({
      .padding = EdgeInsets::all(12),
      .decoration = d,
      .child = make<Column>({
          .mainAxisSize = MainAxisSize::min,
          .crossAxisAlignment = CrossAxisAlignment::start,
          .spacing = 8,
          .children = {make<Text>({.data = title, .style = styled(p.accent, 13, FontWeight::bold)}),
                       std::move(body)},
      }),
  });
}

// The page frame: background, heading, and the sections laid out in a wrap.
WidgetPtr pageFrame(const std::string& heading, WidgetList sections, const Palette& p) {
  // The heading is 22 bold. The sections go into a Wrap with 14 px gaps both ways, so they flow
  // across and start a new run when the window width runs out. The whole frame sits on the
  // background colour, so the surface-coloured sections stand out from it.
  return make<ColoredBox>({
      .color = p.background,
      .child = make<Padding>({
          .padding = EdgeInsets::all(20),
          .child = make<Column>({
              .crossAxisAlignment = CrossAxisAlignment::start,
              .spacing = 14,
              .children = {make<Text>({.data = heading,
                                       .style = styled(p.onSurface, 22, FontWeight::bold)}),
                           make<Wrap>(
                               {.spacing = 14, .runSpacing = 14, .children = std::move(sections)})},
          }),
      }),
  });
}

// A solid box with optional centred text; an empty string gives no child at all. Callers pass -1
// for a dimension only where the swatch sits under a widget that supplies its size, such as
// Expanded, AspectRatio or SafeArea.
WidgetPtr swatch(Color c, double w, double h, const std::string& text = {},
                 Color textColor = colors::white) {
  return make<Container>({
      .alignment = Alignment::center(),
      .color = c,
      .width = w,
      .height = h,
      .child = text.empty() ? nullptr : make<Text>({.data = text, .style = styled(textColor, 12)}),
  });
}

// --- layout ---------------------------------------------------------------------------------

WidgetPtr layoutPage(const Palette& p) {
  // Four fixed demo colours, reused across the layout sections so the same boxes can be compared
  // between demos.
  const Color a(0xFFE57373), b(0xFF64B5F6), c(0xFF81C784), d(0xFFFFB74D);
  // Each strip is 260 wide and holds three 40 px swatches, leaving 260 - 120 = 140 px for the
  // alignment to place. Only the alignment differs between strips, so the difference lies in where
  // that free space goes.
  auto rowDemo = [&](MainAxisAlignment align, const char* name) {
    return make<Column>({
        .mainAxisSize = MainAxisSize::min,
        .crossAxisAlignment = CrossAxisAlignment::start,
        .spacing = 2,
        .children = {caption(name, p),
                     make<Container>({
                         .color = p.background,
                         .width = 260,
                         .child = make<Row>({.mainAxisAlignment = align,
                                             .children = {swatch(a, 40, 24), swatch(b, 40, 24),
                                                          swatch(c, 40, 24)}}),
                     })},
    });
  };
  // Sections are pushed in display order and moved into pageFrame at the end, so none of them is
  // used after the return.
  WidgetList sections;
  // Four strips, one per alignment, stacked in one section with their captions.
  sections.push_back(
      section("Row: main-axis alignment",
              make<Column>({.mainAxisSize = MainAxisSize::min,
                            .crossAxisAlignment = CrossAxisAlignment::start,
                            .spacing = 6,
                            .children = {rowDemo(MainAxisAlignment::start, "start"),
                                         rowDemo(MainAxisAlignment::center, "center"),
                                         rowDemo(MainAxisAlignment::spaceBetween, "spaceBetween"),
                                         rowDemo(MainAxisAlignment::spaceEvenly, "spaceEvenly")}}),
              p));
  // The fixed 50 px box is laid out first, and the two Expanded children share the rest by flex 1
  // : 2. In a 260 px row that is 210 px, split as 70 and 140, matching the labels 1, 2 and 50.
  sections.push_back(section(
      "Expanded / Flexible (1 : 2 : fixed)",
      make<SizedBox>(
          {.width = 260,
           .height = 40,
           .child = make<Row>({.children =
                                   {
                                       make<Expanded>({.child = swatch(a, -1, 40, "1")}),
                                       make<Expanded>({.flex = 2, .child = swatch(b, -1, 40, "2")}),
                                       swatch(c, 50, 40, "50"),
                                   }})}),
      p));
  // Three columns with identical children, 60 and 30 wide. Only the cross-axis alignment changes,
  // so the narrow box sits at the left edge, the centre or the right edge beneath the wide one.
  sections
      .push_back(
          section("Column: cross-axis alignment",
                  make<Row>({.mainAxisSize = MainAxisSize::min,
                             .crossAxisAlignment = CrossAxisAlignment::start,
                             .spacing = 10,
                             .children =
                                 {
                                     make<Column>(
                                         {.mainAxisSize = MainAxisSize::min,
                                          .crossAxisAlignment = CrossAxisAlignment::start,
                                          .children = {swatch(a, 60, 20), swatch(b, 30, 20)}}),
                                     make<Column>({.mainAxisSize = MainAxisSize::min,
                                                   .crossAxisAlignment = CrossAxisAlignment::center,
                                                   .children = {swatch(a, 60, 20), swatch(b,
                                                                                          30, 20)}}),
                                     make<
                                         Column>({.mainAxisSize = MainAxisSize::min,
                                                  .crossAxisAlignment = CrossAxisAlignment::end,
                                                  .children = {swatch(a, 60, 20), swatch(b, 30, 20)}}),
                                 }}),
                  p));
  // The first swatch paints the 200 x 120 background. TL is placed 10 px from the top-left and BR
  // 10 px from the bottom-right, and Align centres C. Adjacent literals such as "T" "L" join into
  // "TL".
  sections
      .push_back(
          section("Stack / Positioned / Align",
                  make<SizedBox>(
                      {
                          .width = 200,
                          .height = 120,
                          .child = make<Stack>({.children =
                                                    {
                                                        swatch(p.background, 200, 120),
                                                        make<Positioned>({.left = 10,
                                                                          .top = 10,
                                                                          .child = swatch(a, 60, 40,
                                                                                          "T"
                                                                                          "L")}),
                                                        make<Positioned>({.right = 10,
                                                                          .bottom = 10,
                                                                          .child = swatch(b, 60, 40,
                                                                                          "B"
                                                                                          "R")}),
                                                        make<Align>({.alignment =
                                                                         Alignment::center(),
                                                                     .child = swatch(c,
                                                                                     50, 30, "C")}),
                                                    }}),
                      }),
                  p));
  // The outer 160 x 100 box in colour d is padded by 16 on each side. That leaves a 128 x 68 area
  // in colour b, in which Center places the 40 x 24 swatch.
  sections.push_back(section("Padding / Center / SizedBox",
                             make<Container>({
                                 .color = d,
                                 .width = 160,
                                 .height = 100,
                                 .child = make<Padding>({
                                     .padding = EdgeInsets::all(16),
                                     .child = make<Container>({
                                         .color = b,
                                         .child = make<Center>({.child = swatch(a, 40, 24)}),
                                     }),
                                 }),
                             }),
                             p));
  // With only the width fixed at 120, the 16:9 ratio gives a height of 120 * 9 / 16 = 67.5.
  // FittedBox scales the word to fit the 120 x 60 box.
  sections
      .push_back(
          section("AspectRatio 16:9 / FittedBox",
                  make<Row>(
                      {.mainAxisSize = MainAxisSize::min,
                       .spacing = 10,
                       .children =
                           {
                               make<SizedBox>({.width = 120,
                                               .child = make<AspectRatio>(
                                                   {.aspectRatio = 16.0 / 9.0,
                                                    .child = swatch(c, -1, -1, "16:9")})}),
                               make<SizedBox>({.width = 120,
                                               .height = 60,
                                               .child = make<FittedBox>(
                                                   {.child = make<Text>({.data = "Fitted", .style = styled(p.onSurface)})})}),
                           }}),
                  p));
  // Flexible gives a loose fit, so its swatch keeps its 60 px instead of filling the row. Spacer
  // then takes the rest, pushing "end" to the right edge. In the second row, the swatch asks for
  // 20 x 10, but the ConstrainedBox minimum named in its label enlarges it.
  sections.push_back(section(
      "Flexible (loose) / Spacer / ConstrainedBox",
      make<SizedBox>({
          .width = 260,
          .child = make<Column>({
              .mainAxisSize = MainAxisSize::min,
              .crossAxisAlignment = CrossAxisAlignment::stretch,
              .spacing = 6,
              .children = {
                  make<Row>({.children = {make<Flexible>({.child = swatch(a, 60, 24, "loose")}),
                                          make<Spacer>(),
                                          swatch(b, 60, 24, "end")}}),
                  make<Row>({.children = {make<ConstrainedBox>(
                                 {.constraints = BoxConstraints{120, kInfinity, 36, kInfinity},
                                  .child = swatch(c, 20, 10, "min 120x36")})}}),
              },
          }),
      }),
      p));
  // The window reports a 16 px system inset here; SafeArea keeps the child clear of it.
  MediaQueryData inset;
  // This fake window data reaches only the subtree below its MediaQuery, not the real window.
  // SafeArea therefore insets by 16 on each side: the 140 x 90 box leaves a 108 x 58 "safe"
  // swatch.
  inset.size = {200, 90};
  inset.padding = EdgeInsets::all(16);
  // IntrinsicWidth sizes its column to the widest child, 90 px. Stretch then gives all three
  // swatches that width, whatever widths they ask for.
  sections.push_back(section("SafeArea (16 px inset) / IntrinsicWidth",
                             make<
                                 Row>({.mainAxisSize = MainAxisSize::min,
                                       .crossAxisAlignment = CrossAxisAlignment::start,
                                       .spacing = 10,
                                       .children =
                                           {
                                               make<Container>(
                                                   {
                                                       .color = d,
                                                       .width = 140,
                                                       .height = 90,
                                                       .child =
                                                           make<
                                                               MediaQuery>({.data = inset,
                                                                            .child = make<SafeArea>({.child = swatch(b,
                                                                                                                     -1, -1,
                                                                                                                     "safe")})}),
                                                   }),
                                               make<
                                                   IntrinsicWidth>({.child =
                                                                        make<Column>({
                                                                            .mainAxisSize = MainAxisSize::min,
                                                                            .crossAxisAlignment =
                                                                                CrossAxisAlignment::stretch,
                                                                            .spacing = 4,
                                                                            .children = {swatch(a, 50, 20), swatch(c, 90, 20), swatch(b, 30, 20)},
                                                                        })}),
                                           }}),
                             p));
  // One accent-coloured pill per word. Each BoxDecoration is built fresh in the loop and copied
  // into its container.
  WidgetList chips;
  for (const char* word : {"Wrap", "flows", "children", "onto", "new", "runs", "when", "full"}) {
    BoxDecoration chip;
    chip.color = p.accent;
    chip.borderRadius = BorderRadius::circular(14);
    chips.push_back(make<Container>({
        .padding = EdgeInsets::symmetric(10, 5),
        .decoration = chip,
        .child = make<Text>({.data = word, .style = styled(p.onAccent, 13)}),
    }));
  }
  // The 260 px box is narrower than the chips' total width, which forces the Wrap to break into
  // several runs.
  sections.push_back(section(
      "Wrap",
      make<SizedBox>(
          {.width = 260,
           .child = make<Wrap>({.spacing = 6, .runSpacing = 6, .children = std::move(chips)})}),
      p));
  // The heading here becomes the page title; the page's file name comes from the Page entry, not
  // from this text.
  return pageFrame("Layout widgets", std::move(sections), p);
}

// --- text -----------------------------------------------------------------------------------

WidgetPtr textPage(const Palette& p) {
  // Falls back to onSurface only when the override has no colour. Every override passed below
  // comes from styled, which always sets one.
  auto styleLine = [&](const char* text, TextStyleOverride s) {
    if (!s.color) s.color = p.onSurface;
    return make<Text>({.data = text, .style = s});
  };
  // styled sets only colour, size and weight, so the italic, underline, strike and spacing flags
  // are set on copies after it.
  TextStyleOverride bold = styled(p.onSurface, 16, FontWeight::bold);
  TextStyleOverride light = styled(p.onSurface, 16, FontWeight::light);
  TextStyleOverride italic = styled(p.onSurface, 16);
  italic.italic = true;
  TextStyleOverride under = styled(p.onSurface, 16);
  under.underline = true;
  TextStyleOverride strike = styled(p.muted, 16);
  strike.lineThrough = true;
  TextStyleOverride spaced = styled(p.accent, 14);
  spaced.letterSpacing = 3;

  WidgetList sections;
  sections.push_back(section(
      "Sizes and weights",
      make<Column>(
          {.mainAxisSize = MainAxisSize::min,
           .crossAxisAlignment = CrossAxisAlignment::start,
           .spacing = 4,
           .children = {styleLine("Display 28", styled(p.onSurface, 28)),
                        styleLine("Title 20 semi-bold",
                                  styled(p.onSurface, 20, FontWeight::semiBold)),
                        styleLine("Body 16 bold", bold), styleLine("Body 16 light", light),
                        styleLine("Body 16 italic", italic), styleLine("Underlined", under),
                        styleLine("Struck through", strike), styleLine("LETTER SPACING", spaced)}}),
      p));
  sections.push_back(
      section("Scripts and emoji",
              make<Column>(
                  {.mainAxisSize = MainAxisSize::min,
                   .crossAxisAlignment = CrossAxisAlignment::start,
                   .spacing = 6,
                   .children = {label(kEnglishSample, p, 16), label(kThaiSample, p, 18),
                                label(kKhmerSample, p, 18), label(kFlagsSample, p, 22),
                                label("Mixed: Hello สวัสดี សួស្តី 👋🏽",
                                      p, 16)}}),
              p));
  // Starts from std::string because adding two const char* pointers does not compile. The
  // mixed-script result is long enough to wrap at 300 px.
  const std::string longText = std::string(kEnglishSample) + ". " + kThaiSample + " " +
                               kKhmerSample + " " + kEnglishSample + ".";
  // The same text appears twice at 300 px wide. The first wraps freely; the second stops at two
  // lines and ends in an ellipsis.
  sections.push_back(
      section("Wrapping, max lines and ellipsis",
              make<SizedBox>({
                  .width = 300,
                  .child = make<Column>({
                      .mainAxisSize = MainAxisSize::min,
                      .crossAxisAlignment = CrossAxisAlignment::stretch,
                      .spacing = 8,
                      .children = {make<Text>({.data = longText, .style = styled(p.onSurface, 14)}),
                                   make<Text>({.data = longText,
                                               .style = styled(p.muted, 14),
                                               .overflow = TextOverflow::ellipsis,
                                               .maxLines = 2})},
                  }),
              }),
              p));
  // Stretch makes each Text the full 300 px wide. Without it each line would shrink to its own
  // width, and textAlign would have no free space to act on.
  sections.push_back(section("Alignment",
                             make<SizedBox>({
                                 .width = 300,
                                 .child = make<Column>({
                                     .mainAxisSize = MainAxisSize::min,
                                     .crossAxisAlignment = CrossAxisAlignment::stretch,
                                     .spacing = 4,
                                     .children = {make<Text>({.data = "start",
                                                              .style = styled(p.onSurface),
                                                              .textAlign = TextAlign::start}),
                                                  make<Text>({.data = "center",
                                                              .style = styled(p.onSurface),
                                                              .textAlign = TextAlign::center}),
                                                  make<Text>({.data = "end",
                                                              .style = styled(p.onSurface),
                                                              .textAlign = TextAlign::end})},
                                 }),
                             }),
                             p));
  // Spans follow the plain data, each with its own style. The result is one line of mixed styles
  // starting with "Plain,".
  TextSpan boldSpan{.text = " bold", .style = styled(p.accent, 15, FontWeight::bold)};
  TextSpan thaiSpan{.text = " ไทย", .style = styled(Color(0xFFE53935), 15)};
  // The section body is a single Text, not a column, because all three styled parts belong to one
  // paragraph.
  sections.push_back(section(
      "Spans",
      make<Text>(
          {.data = "Plain,", .style = styled(p.onSurface, 15), .spans = {boldSpan, thaiSpan}}),
      p));
  return pageFrame("Text", std::move(sections), p);
}

// --- decoration -----------------------------------------------------------------------------

WidgetPtr decoratedTile(const std::string& name, BoxDecoration d, const Palette& p) {
  // A 110 x 80 container with only the decoration, so each tile shows that decoration and nothing
  // else, named by a caption below.
  return make<Column>({.mainAxisSize = MainAxisSize::min,
                       .spacing = 6,
                       .children = {make<Container>({.decoration = d, .width = 110, .height = 80}),
                                    caption(name, p)}});
}

// BoxDecoration is copied by value. rounded and corners start from filled's accent fill and change
// only their radius, leaving filled itself unchanged.
WidgetPtr decorationPage(const Palette& p) {
  WidgetList tiles;
  BoxDecoration filled;
  filled.color = p.accent;
  tiles.push_back(decoratedTile("colour", filled, p));
  BoxDecoration rounded = filled;
  rounded.borderRadius = BorderRadius::circular(16);
  tiles.push_back(decoratedTile("radius 16", rounded, p));
  BoxDecoration corners = filled;
  corners.borderRadius = BorderRadius::only(0, 24, 24, 0);
  tiles.push_back(decoratedTile("per corner", corners, p));
  BoxDecoration gradient;
  // The gradient has no fill colour of its own; it runs from the top-left to the bottom-right
  // corner between its two stops.
  gradient.gradient = BoxGradient{.begin = Alignment::topLeft(),
                                  .end = Alignment::bottomRight(),
                                  .colors = {Color(0xFFFF8A65), Color(0xFF7E57C2)}};
  gradient.borderRadius = BorderRadius::circular(12);
  tiles.push_back(decoratedTile("gradient", gradient, p));
  BoxDecoration bordered;
  bordered.color = p.surface;
  bordered.border = Border::all(p.accent, 3);
  bordered.borderRadius = BorderRadius::circular(12);
  tiles.push_back(decoratedTile("border", bordered, p));
  // The circle uses BoxShape::circle and no radius, so the decoration is drawn as a circle inside
  // the tile's box.
  BoxDecoration circle;
  circle.color = Color(0xFF43A047);
  circle.shape = BoxShape::circle;
  tiles.push_back(decoratedTile("circle", circle, p));

  // One tile per elevation. int(elevation) gives labels such as "elevation 4" rather than a
  // decimal string.
  WidgetList shadows;
  for (double elevation : {1.0, 4.0, 8.0, 16.0}) {
    BoxDecoration raised;
    raised.color = p.surface;
    raised.borderRadius = BorderRadius::circular(10);
    raised.boxShadow = elevationShadows(elevation);
    shadows.push_back(decoratedTile("elevation " + std::to_string(int(elevation)), raised, p));
  }
  // Unlike the elevation tiles, this glow is a single hand-made shadow. It uses accent at 60%
  // opacity, zero offset so it spreads evenly on all sides, blur 16 and spread 2.
  BoxDecoration glow;
  glow.color = p.surface;
  glow.borderRadius = BorderRadius::circular(10);
  glow.boxShadow = {BoxShadow{
      .color = p.accent.withOpacity(0.6), .offset = {0, 0}, .blurRadius = 16, .spreadRadius = 2}};
  shadows.push_back(decoratedTile("coloured glow", glow, p));

  WidgetList sections;
  // tiles is moved into the Wrap, so it must not be used after this call.
  sections.push_back(section(
      "Fill, gradient, border, shape",
      make<SizedBox>(
          {.width = 400,
           .child = make<Wrap>({.spacing = 16, .runSpacing = 12, .children = std::move(tiles)})}),
      p));
  // The shadows sit inside an extra 8 px padding with wider 22 px gaps between tiles.
  sections.push_back(
      section("Shadows",
              make<SizedBox>(
                  {.width = 400,
                   .child = make<Padding>(
                       {.padding = EdgeInsets::all(8),
                        .child = make<Wrap>(
                            {.spacing = 22, .runSpacing = 16, .children = std::move(shadows)})})}),
              p));
  // Both sections use the same 400 px width, so the two Wraps line up under one another.
  return pageFrame("Decorated containers", std::move(sections), p);
}

// --- clips and opacity ----------------------------------------------------------------------

WidgetPtr stripes(double w, double h) {
  // Five equal bands via Expanded in a Row of the given size. At 100 px wide each band is 20 px.
  WidgetList bands;
  const Color cols[] = {Color(0xFFE53935), Color(0xFFFDD835), Color(0xFF43A047), Color(0xFF1E88E5),
                        Color(0xFF8E24AA)};
  for (const Color& c : cols)
    bands.push_back(make<Expanded>({.child = swatch(c, -1, -1)}));
  return make<SizedBox>(
      {.width = w, .height = h, .child = make<Row>({.children = std::move(bands)})});
}

WidgetPtr clipsPage(const Palette& p) {
  // Wraps a demo with its caption underneath, like decoratedTile but for any widget.
  auto tile = [&](const std::string& name, WidgetPtr w) {
    return make<Column>({.mainAxisSize = MainAxisSize::min,
                         .spacing = 6,
                         .children = {std::move(w), caption(name, p)}});
  };
  WidgetList clips;
  // OverflowBox lets the 160 x 120 stripes exceed their 100 x 80 parent, and ClipRect cuts the
  // painting back to that parent.
  clips.push_back(tile("ClipRect (overflow cut)",
                       make<SizedBox>({.width = 100,
                                       .height = 80,
                                       .child = make<ClipRect>({.child = make<OverflowBox>({
                                                                    .maxWidth = 160,
                                                                    .maxHeight = 120,
                                                                    .child = stripes(160, 120),
                                                                })})})));
  // All three clip demos use 100 x 80 stripes, so the outlines can be compared directly.
  clips.push_back(tile("ClipRRect 20", make<ClipRRect>({.borderRadius = BorderRadius::circular(20),
                                                        .child = stripes(100, 80)})));
  clips.push_back(tile("ClipRRect per corner",
                       make<ClipRRect>({.borderRadius = BorderRadius::only(40, 0, 0, 40),
                                        .child = stripes(100, 80)})));
  clips.push_back(tile("ClipOval", make<ClipOval>({.child = stripes(100, 80)})));

  WidgetList fades;
  // The same stripes at falling opacity, each labelled with its percentage.
  for (double o : {1.0, 0.7, 0.4, 0.15}) {
    fades.push_back(tile("opacity " + std::to_string(int(o * 100)) + "%",
                         make<Opacity>({.opacity = o, .child = stripes(80, 60)})));
  }
  // Overlapping children under one opacity fade as a group: the overlap shows no seam.
  fades
      .push_back(tile("group opacity 50%", make<Opacity>(
                                               {.opacity = 0.5,
                                                .child =
                                                    make<SizedBox>(
                                                        {
                                                            .width = 90,
                                                            .height = 60,
                                                            .child = make<Stack>({.children =
                                                                                      {
                                                                                          swatch(
                                                                                              Color(0xFFE53935), 60, 60),
                                                                                          make<Positioned>({.left =
                                                                                                                30,
                                                                                                            .child = swatch(
                                                                                                                Color(0xFF1E88E5), 60, 60)}),
                                                                                      }}),
                                                        })})));

  // Both sections share a 440 px width and the same Wrap gaps, so they line up.
  WidgetList sections;
  sections.push_back(section(
      "Clips",
      make<SizedBox>(
          {.width = 440,
           .child = make<Wrap>({.spacing = 18, .runSpacing = 12, .children = std::move(clips)})}),
      p));
  sections.push_back(section(
      "Opacity",
      make<SizedBox>(
          {.width = 440,
           .child = make<Wrap>({.spacing = 18, .runSpacing = 12, .children = std::move(fades)})}),
      p));
  // Both section lists have been moved into the frame, so the page owns all of its widgets from
  // here on.
  return pageFrame("Clips and opacity", std::move(sections), p);
}

// --- gestures -------------------------------------------------------------------------------

class TapDemo final : public StatefulWidget {
 public:
  // The palette is copied into the widget, so the state reads colours from its widget rather than
  // from the page builder's argument.
  struct Props {
    Palette palette;
  };
  // Takes the props by value and keeps them const for the widget's lifetime.
  explicit TapDemo(Props p) : props(p) {}
  const Props props;
  // Each call returns a new TapDemoState that starts with no taps.
  std::unique_ptr<StateBase> createState() const override;
};

// The count lives in the state rather than the widget, so it survives the rebuild that setState
// triggers.
class TapDemoState final : public State<TapDemo> {
 public:
  // Before any tap, the button is accent-coloured and reads "Tap me". From the first tap on, it
  // turns a fixed colour and reads "Tapped N×", for example "Tapped 1×".
  WidgetPtr build(BuildContext&) override {
    const Palette& p = widget().props.palette;
    BoxDecoration button;
    button.color = taps_ > 0 ? Color(0xFF43A047) : p.accent;
    button.borderRadius = BorderRadius::circular(24);
    button.boxShadow = elevationShadows(2);
    const std::string text = taps_ == 0 ? "Tap me" : "Tapped " + std::to_string(taps_) + "×";
    // The key lets the renderer find this widget. onTap increments inside setState, so the next
    // pump rebuilds with the new count. The renderer taps once and pumps once, so its -tapped
    // frame shows "Tapped 1×".
    return make<GestureDetector>({
        .key = valueKey(kTapDemoKey),
        .onTap = [this] { setState([this] { ++taps_; }); },
        .child = make<Container>({
            .padding = EdgeInsets::symmetric(28, 14),
            .decoration = button,
            .child =
                make<Text>({.data = text, .style = styled(p.onAccent, 16, FontWeight::medium)}),
        }),
    });
  }

 private:
  // Starts at zero and is changed only inside setState.
  int taps_ = 0;
};

// Defined after TapDemoState because it needs that class's full definition.
std::unique_ptr<StateBase> TapDemo::createState() const {
  return std::make_unique<TapDemoState>();
}

// One section, a 400 x 120 box with the button centred in it. The page's tapKey in pages() makes
// the renderer also write a frame after a tap.
WidgetPtr gesturePage(const Palette& p) {
  WidgetList sections;
  sections.push_back(
      section("GestureDetector (the -tapped frame shows one tap)",
              make<SizedBox>({.width = 400,
                              .height = 120,
                              .child = make<Center>({.child = make<TapDemo>(TapDemo::Props{p})})}),
              p));
  return pageFrame("Gestures", std::move(sections), p);
}

// The controls take their colours from the app's theme, not from the palette: the page is an
// app whose light or dark theme follows the window's brightness, like the product's screens.
WidgetPtr controlsPage(const Palette&) {
  // Each column is Expanded, so the two sample columns split the row's width equally.
  auto column = [](WidgetList children) {
    return make<Expanded>({.child = make<Column>({
                               .crossAxisAlignment = CrossAxisAlignment::start,
                               .spacing = 12,
                               .children = std::move(children),
                           })});
  };
  // The App carries both themes, and the renderer's window brightness decides which one the
  // controls use. That is why the palette argument is unused.
  return make<App>({
      .theme = ThemeData::light(),
      .darkTheme = ThemeData::dark(),
      .home = make<Scaffold>({
          .body = make<Padding>({
              .padding = EdgeInsets::all(16),
              .child = make<Row>({
                  .crossAxisAlignment = CrossAxisAlignment::start,
                  .spacing = 24,
                  .children = {column(control_samples::buttons()),
                               column(control_samples::selection())},
              }),
          }),
      }),
  });
}

}  // namespace

// The list is built once on first call and returned by reference. Its order is the render order.
// name becomes part of the file names, such as layout-light.png, and an empty tapKey means no
// tapped frame is written.
const std::vector<Page>& pages() {
  static const std::vector<Page> all{
      {"layout", kPageSize, layoutPage, ""},
      {"text", kPageSize, textPage, ""},
      {"decoration", kPageSize, decorationPage, ""},
      {"clips", kPageSize, clipsPage, ""},
      {"gestures", kPageSize, gesturePage, kTapDemoKey},
      {"controls", kControlsPageSize, controlsPage, ""},
  };
  return all;
}

}  // namespace gallery
