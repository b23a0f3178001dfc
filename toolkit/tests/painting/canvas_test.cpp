#include "toolkit/painting/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>

namespace toolkit {
namespace {

// A small transparent target; most checks read single pixels of it.
struct Target {
  explicit Target(int w = 40, int h = 40, double dpr = 1.0) : bmp(w, h), canvas(bmp, dpr) {}
  Color at(int x, int y) {
    canvas.flush();
    return bmp.colorAt(x, y);
  }
  Bitmap bmp;
  Canvas canvas;
};

TEST(toolkit_painting_canvas, roundedRectLeavesCornersOutAndFillsCentre) {
  Target t;
  t.canvas.drawRRect(RRect{Rect::fromLTWH(0, 0, 40, 40), BorderRadius::only(16, 0, 16, 0)},
                     Paint{.color = colors::red});
  EXPECT_EQ(t.at(0, 0).alpha(), 0);     // rounded top-left
  EXPECT_EQ(t.at(0, 39).alpha(), 0);    // rounded bottom-left
  EXPECT_EQ(t.at(39, 0), colors::red);  // square corners stay filled
  EXPECT_EQ(t.at(39, 39), colors::red);
  EXPECT_EQ(t.at(20, 20), colors::red);
}

TEST(toolkit_painting_canvas, oversizedRadiiShrinkInsteadOfOverlapping) {
  Target t(40, 20);
  // Radii of 40 on a 20-high box would overlap; scaled down they form a pill of radius 10.
  t.canvas.drawRRect(RRect{Rect::fromLTWH(0, 0, 40, 20), BorderRadius::circular(40)},
                     Paint{.color = colors::blue});
  EXPECT_EQ(t.at(20, 0), colors::blue);  // flat top edge survives
  EXPECT_EQ(t.at(20, 19), colors::blue);
  EXPECT_EQ(t.at(0, 0).alpha(), 0);
  EXPECT_EQ(t.at(1, 10).alpha(), 255);
}

TEST(toolkit_painting_canvas, clipsAreHonouredAndUndoneByRestore) {
  Target t;
  t.canvas.save();
  t.canvas.clipRect(Rect::fromLTWH(10, 10, 10, 10));
  t.canvas.drawPaint(Paint{.color = colors::green});
  EXPECT_TRUE(t.canvas.quickReject(Rect::fromLTWH(25, 25, 5, 5)));
  EXPECT_FALSE(t.canvas.quickReject(Rect::fromLTWH(15, 15, 20, 20)));
  t.canvas.restore();
  EXPECT_EQ(t.at(15, 15), colors::green);
  EXPECT_EQ(t.at(5, 5).alpha(), 0);
  EXPECT_EQ(t.at(25, 15).alpha(), 0);
  // After restore the whole target is drawable again.
  t.canvas.drawRect(Rect::fromLTWH(30, 30, 5, 5), Paint{.color = colors::red});
  EXPECT_EQ(t.at(32, 32), colors::red);
}

TEST(toolkit_painting_canvas, roundedAndOvalClipsCutCorners) {
  Target t;
  t.canvas.save();
  t.canvas.clipRRect(RRect{Rect::fromLTWH(0, 0, 40, 40), BorderRadius::circular(12)});
  t.canvas.drawRect(Rect::fromLTWH(0, 0, 40, 40), Paint{.color = colors::red});
  t.canvas.restore();
  EXPECT_EQ(t.at(0, 0).alpha(), 0);
  EXPECT_EQ(t.at(39, 39).alpha(), 0);
  EXPECT_EQ(t.at(20, 0), colors::red);

  Target o;
  o.canvas.clipOval(Rect::fromLTWH(0, 0, 40, 40));
  o.canvas.drawPaint(Paint{.color = colors::red});
  EXPECT_EQ(o.at(3, 3).alpha(), 0);  // outside the circle, inside its box
  EXPECT_EQ(o.at(20, 1), colors::red);
}

TEST(toolkit_painting_canvas, linearGradientHitsItsEndColours) {
  Target t(100, 4);
  Paint p{.shader = LinearGradient::evenly({0, 0}, {100, 0}, {colors::red, colors::blue})};
  t.canvas.drawRect(Rect::fromLTWH(0, 0, 100, 4), p);
  EXPECT_TRUE(colorsNear(t.at(0, 2), colors::red, 4));
  EXPECT_TRUE(colorsNear(t.at(99, 2), colors::blue, 4));
  Color mid = t.at(50, 2);
  EXPECT_NEAR(mid.red(), (colors::red.red() + colors::blue.red()) / 2, 6);
  EXPECT_NEAR(mid.blue(), (colors::red.blue() + colors::blue.blue()) / 2, 6);

  // Past the gradient's end points the end colours continue.
  Target c(100, 4);
  c.canvas.drawRect(
      Rect::fromLTWH(0, 0, 100, 4),
      Paint{.shader = LinearGradient{{40, 0}, {60, 0}, {{0, colors::red}, {1, colors::green}}}});
  EXPECT_EQ(c.at(5, 1), colors::red);
  EXPECT_EQ(c.at(95, 1), colors::green);
}

TEST(toolkit_painting_canvas, opacityLayerBlendsAsOneGroup) {
  Target t;
  t.canvas.clear(colors::black);
  t.canvas.saveLayerAlpha(0.5);
  // Two overlapping opaque rects: as a group the overlap is not darker or lighter than the rest.
  t.canvas.drawRect(Rect::fromLTWH(0, 0, 30, 30), Paint{.color = colors::white});
  t.canvas.drawRect(Rect::fromLTWH(10, 10, 30, 30), Paint{.color = colors::white});
  t.canvas.restore();
  EXPECT_TRUE(colorsNear(t.at(5, 5), Color(0xFF808080), 2));
  EXPECT_EQ(t.at(20, 20), t.at(5, 5));
  EXPECT_EQ(t.at(35, 5), colors::black);
}

TEST(toolkit_painting_canvas, layerLeftOpenIsCompositedWhenCanvasEnds) {
  Bitmap bmp(4, 4);
  {
    Canvas c(bmp);
    c.saveLayerAlpha(1.0);
    c.drawPaint(Paint{.color = colors::red});
    EXPECT_EQ(c.saveCount(), 2);
  }
  EXPECT_EQ(bmp.colorAt(1, 1), colors::red);
}

TEST(toolkit_painting_canvas, saveStackCountsAndToleratesExtraRestores) {
  Target t;
  EXPECT_EQ(t.canvas.saveCount(), 1);
  t.canvas.restore();  // nothing saved: harmless
  t.canvas.save();
  t.canvas.translate(10, 0);
  t.canvas.save();
  t.canvas.scale(2, 2);
  EXPECT_EQ(t.canvas.saveCount(), 3);
  t.canvas.restoreToCount(1);
  EXPECT_EQ(t.canvas.saveCount(), 1);
  EXPECT_TRUE(t.canvas.totalMatrix().isIdentity());
}

TEST(toolkit_painting_canvas, devicePixelRatioScalesLogicalPixels) {
  Target t(40, 40, 2.0);
  EXPECT_EQ(t.canvas.size(), (Size{20, 20}));
  // Logical transforms exclude the ratio so layout code sees its own coordinates.
  EXPECT_TRUE(t.canvas.totalMatrix().isIdentity());
  t.canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint{.color = colors::red});
  EXPECT_EQ(t.at(19, 19), colors::red);
  EXPECT_EQ(t.at(20, 20).alpha(), 0);
  EXPECT_EQ(t.at(20, 5).alpha(), 0);
}

TEST(toolkit_painting_canvas, emptyTargetDrawsNothingAndDoesNotFail) {
  // A minimised window hands out 0x0 frames.
  Bitmap empty;
  Canvas c(empty, 1.5);
  c.saveLayerAlpha(0.5);
  c.drawRRect(RRect{Rect::fromLTWH(0, 0, 10, 10), BorderRadius::circular(3)}, Paint{});
  c.drawShadow(RRect{Rect::fromLTWH(0, 0, 10, 10), BorderRadius{}}, BoxShadow{.blurRadius = 4});
  Paragraph p("text", {});
  c.drawParagraph(p, {0, 0});
  c.restore();
  EXPECT_EQ(c.size(), (Size{0, 0}));
}

TEST(toolkit_painting_canvas, transformsMapDrawing) {
  Target t;
  t.canvas.translate(20, 20);
  t.canvas.rotate(std::numbers::pi / 2);  // +x now points down
  t.canvas.drawRect(Rect::fromLTWH(2, -1, 10, 2), Paint{.color = colors::blue});
  EXPECT_EQ(t.at(20, 28), colors::blue);
  EXPECT_EQ(t.at(28, 20).alpha(), 0);
  Offset mapped = t.canvas.totalMatrix().map({10, 0});
  EXPECT_NEAR(mapped.dx, 20, 1e-9);
  EXPECT_NEAR(mapped.dy, 30, 1e-9);
}

TEST(toolkit_painting_canvas, ringBetweenRoundedRectsLeavesItsInsideEmpty) {
  Target t;
  RRect outer{Rect::fromLTWH(0, 0, 40, 40), BorderRadius::circular(8)};
  RRect inner{Rect::fromLTWH(4, 4, 32, 32), BorderRadius::circular(4)};
  t.canvas.drawDRRect(outer, inner, Paint{.color = colors::orange});
  EXPECT_EQ(t.at(2, 20), colors::orange);
  EXPECT_EQ(t.at(20, 2), colors::orange);
  EXPECT_EQ(t.at(20, 20).alpha(), 0);
  EXPECT_EQ(t.at(0, 0).alpha(), 0);
}

TEST(toolkit_painting_canvas, strokesOutlineWithoutFilling) {
  Target t;
  t.canvas.drawRect(Rect::fromLTWH(10, 10, 20, 20),
                    Paint{.color = colors::red, .style = PaintStyle::stroke, .strokeWidth = 2});
  EXPECT_EQ(t.at(10, 20), colors::red);  // stroke straddles the edge: pixels 9 and 10
  EXPECT_EQ(t.at(20, 20).alpha(), 0);
  t.canvas.drawLine({0, 35.5}, {40, 35.5}, Paint{.color = colors::blue, .strokeWidth = 0});
  EXPECT_EQ(t.at(20, 35), colors::blue);  // a hairline covers exactly one device row
  EXPECT_EQ(t.at(20, 34).alpha(), 0);
  EXPECT_EQ(t.at(20, 36).alpha(), 0);
}

TEST(toolkit_painting_canvas, pathsFillByTheirFillRule) {
  Path p;
  p.addRect(Rect::fromLTWH(0, 0, 40, 40));
  p.addRect(Rect::fromLTWH(10, 10, 20, 20));  // same winding direction
  Target nonZero, evenOdd;
  nonZero.canvas.drawPath(p, Paint{.color = colors::red});
  p.fillType = PathFillType::evenOdd;
  evenOdd.canvas.drawPath(p, Paint{.color = colors::red});
  EXPECT_EQ(nonZero.at(20, 20), colors::red);
  EXPECT_EQ(evenOdd.at(20, 20).alpha(), 0);
  EXPECT_EQ(evenOdd.at(5, 5), colors::red);

  Path arc;
  arc.moveTo(20, 20);
  arc.arc({20, 20}, 15, 0, std::numbers::pi / 2);  // quarter towards +y on screen
  arc.close();
  Target q;
  q.canvas.drawPath(arc, Paint{.color = colors::green});
  EXPECT_EQ(q.at(25, 25), colors::green);
  EXPECT_EQ(q.at(15, 25).alpha(), 0);
  EXPECT_EQ(q.at(25, 15).alpha(), 0);
}

TEST(toolkit_painting_canvas, blendModesReplaceOrEraseDestination) {
  Target t;
  t.canvas.clear(colors::red);
  t.canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10),
                    Paint{.color = Color(0x800000FF), .blendMode = BlendMode::src});
  t.canvas.drawRect(Rect::fromLTWH(20, 0, 10, 10), Paint{.blendMode = BlendMode::clear});
  EXPECT_TRUE(colorsNear(t.at(5, 5), Color(0x800000FF), 1));
  EXPECT_EQ(t.at(25, 5).alpha(), 0);
  EXPECT_EQ(t.at(35, 5), colors::red);
}

TEST(toolkit_painting_canvas, tintingALayerColoursOnlyWhatIsDrawn) {
  // How icons are tinted: draw the shape in a layer, then paint the colour "in" it.
  Target t;
  t.canvas.clear(colors::white);
  t.canvas.saveLayerAlpha(1.0);
  t.canvas.drawCircle({20, 20}, 10, Paint{.color = Color(0x80000000)});
  t.canvas.drawPaint(Paint{.color = colors::blue, .blendMode = BlendMode::srcIn});
  t.canvas.restore();
  // Half-covered blue over white, and the white around the shape untouched.
  Color centre = t.at(20, 20);
  EXPECT_NEAR(centre.blue(), (255 + colors::blue.blue()) / 2, 3);
  EXPECT_NEAR(centre.green(), (255 + colors::blue.green()) / 2, 3);
  EXPECT_NEAR(centre.red(), (255 + colors::blue.red()) / 2, 3);
  EXPECT_EQ(t.at(2, 2), colors::white);
}

// A sheen across a box whose edges fall between device pixels (at ratio 1.5), drawn on white:
// through a mask layer over `shape`, through a layer finished by a srcIn fill, or directly.
enum class Sheened { asMask, bySrcIn, direct };

const Rect kSheenBox = Rect::fromLTWH(0.4, 0.4, 38, 38);
const Paint kSheen{
    .shader = LinearGradient{
        .from = {0, 0},
        .to = {40, 12},
        .stops = {{0.0, Color(0x4D808080)}, {0.5, Color(0x993050E0)}, {1.0, Color(0x4D808080)}}}};

void drawShape(Canvas& c) {
  c.drawRect(Rect::fromLTWH(0, 0, 40, 20), Paint{.color = colors::black});
  c.drawCircle({20, 28}, 9, Paint{.color = Color(0x80FF0000)});
}

Bitmap sheened(Sheened how, const std::function<void(Canvas&)>& shape,
               const std::optional<RRect>& clip = std::nullopt) {
  Bitmap bmp(60, 60);
  Canvas c(bmp, 1.5);
  c.clear(colors::white);
  c.save();
  if (clip) c.clipRRect(*clip);
  switch (how) {
    case Sheened::asMask:
      c.saveLayerAsMask(kSheenBox, kSheen);
      shape(c);
      c.restore();
      break;
    case Sheened::bySrcIn: {
      c.saveLayerAlpha(1.0, kSheenBox);
      shape(c);
      Paint in = kSheen;
      in.blendMode = BlendMode::srcIn;
      c.drawRect(kSheenBox, in);
      c.restore();
      break;
    }
    case Sheened::direct:
      c.drawRect(kSheenBox, kSheen);
      break;
  }
  c.restore();
  c.flush();
  return bmp;
}

// The largest difference in any channel over the device pixels [x0, x1) × [y0, y1).
int largestDifference(const Bitmap& a, const Bitmap& b, int x0, int y0, int x1, int y1) {
  int worst = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Color p = a.colorAt(x, y), q = b.colorAt(x, y);
      worst = std::max({worst, std::abs(p.alpha() - q.alpha()), std::abs(p.red() - q.red()),
                        std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
    }
  }
  return worst;
}

TEST(toolkit_painting_canvas, maskLayerPaintsItsFillOnlyThroughWhatWasDrawn) {
  const Bitmap masked = sheened(Sheened::asMask, drawShape);
  // Inside the box's edge pixels: what a layer finished by a srcIn fill draws, the shape's own
  // colours gone.
  EXPECT_LE(largestDifference(masked, sheened(Sheened::bySrcIn, drawShape), 1, 1, 57, 57), 1);
  EXPECT_EQ(masked.colorAt(5, 50), colors::white);           // beside the circle: nothing drawn
  EXPECT_NE(masked.colorAt(30, 10), masked.colorAt(5, 10));  // the gradient shows

  // Over a shape that covers the box, the fill shows as if drawn directly, the box's fractional
  // edges faded once.
  const auto cover = [](Canvas& c) { c.drawRect(Rect::fromLTWH(-5, -5, 60, 60), Paint{}); };
  EXPECT_LE(largestDifference(sheened(Sheened::asMask, cover), sheened(Sheened::direct, cover), 0,
                              0, 60, 60),
            1);

  // Inside a rounded clip whose edge is not on a whole pixel the gradient stays where it was:
  // only the clip's corners and edge pixels change.
  const RRect clip{Rect::fromLTWH(6.3, 6.3, 30, 30), BorderRadius::circular(8)};
  const Bitmap clipped = sheened(Sheened::asMask, drawShape, clip);
  EXPECT_LE(largestDifference(clipped, masked, 10, 22, 54, 42), 1);
  EXPECT_LE(largestDifference(clipped, masked, 22, 10, 42, 54), 1);
  EXPECT_EQ(clipped.colorAt(10, 10), colors::white);  // cut corner
  EXPECT_EQ(clipped.colorAt(5, 30), colors::white);   // left of the clip
}

TEST(toolkit_painting_canvas, drawsImageSubRectScaled) {
  Bitmap px(2, 2);
  {
    Canvas c(px);
    c.drawRect(Rect::fromLTWH(0, 0, 1, 1), Paint{.color = colors::red});
    c.drawRect(Rect::fromLTWH(1, 0, 1, 1), Paint{.color = colors::green});
    c.drawRect(Rect::fromLTWH(0, 1, 2, 1), Paint{.color = colors::blue});
  }
  Image img = Image::fromBitmap(std::move(px));
  Target t;
  t.canvas.drawImageRect(img, Rect::fromLTWH(1, 0, 1, 1), Rect::fromLTWH(10, 10, 20, 20),
                         FilterQuality::none);
  EXPECT_EQ(t.at(10, 10), colors::green);
  EXPECT_EQ(t.at(29, 29), colors::green);  // only the chosen pixel, stretched
  EXPECT_EQ(t.at(9, 10).alpha(), 0);
  EXPECT_EQ(t.at(30, 20).alpha(), 0);

  Target faded;
  faded.canvas.drawImage(img, {0, 0}, FilterQuality::none, 0.5);
  EXPECT_TRUE(colorsNear(faded.at(0, 1), colors::blue.withAlpha(128), 1));
  faded.canvas.drawImage(Image(), {0, 0});  // a null image draws nothing and does not fail
}

// A scaled image is kept as drawn; a new image must never be shown with a dead one's pixels,
// even where it gets the dead one's memory.
TEST(toolkit_painting_canvas, scaledImageCacheNeverShowsAnImageThatDied) {
  auto solid = [](Color c) {
    Bitmap px(10, 10);
    px.fill(c);
    return Image::fromBitmap(std::move(px));
  };
  Target t(40, 40);
  for (Color c : {colors::red, colors::blue, Color(0xFF00FF00)}) {
    const Image image = solid(c);
    for (int frame = 0; frame < 3; ++frame) {  // the first draws, later ones copy the cache
      t.canvas.drawImageRect(image, Rect::fromLTWH(0, 0, 10, 10), Rect::fromLTWH(3.5, 3.5, 25, 25),
                             FilterQuality::medium);
      EXPECT_EQ(t.at(15, 15), c) << "frame " << frame;
    }
  }
}

// Inside a rounded clip, what stays off its corners is drawn without the outline, and what
// reaches them is still cut by it, also on fractional device pixels.
TEST(toolkit_painting_canvas, roundedClipCutsOnlyWhatReachesItsCorners) {
  Target t(60, 60, 1.5);
  t.canvas.save();
  t.canvas.clipRRect(RRect{Rect::fromLTWH(2.3, 2.3, 35, 35), BorderRadius::circular(10)});
  t.canvas.drawRect(Rect::fromLTWH(0, 0, 40, 40), Paint{.color = colors::red});
  t.canvas.restore();
  EXPECT_EQ(t.at(4, 4).alpha(), 0);      // cut corner
  EXPECT_EQ(t.at(30, 30), colors::red);  // middle
  EXPECT_EQ(t.at(30, 4), colors::red);   // along the top edge
  EXPECT_EQ(t.at(57, 30).alpha(), 0);    // past the right edge
  EXPECT_EQ(t.at(30, 57).alpha(), 0);    // past the bottom
}

}  // namespace
}  // namespace toolkit
