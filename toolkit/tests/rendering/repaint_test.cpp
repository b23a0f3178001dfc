// Frames that repaint only what changed: the pixels are those of a whole repaint of the same
// screen, and what did not change is not painted again.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.h"
#include "toolkit/painting/image.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/widgets.h"

namespace toolkit {
namespace {

// A box filled with one colour, `spill` logical pixels past its edges (what a shadow does),
// that counts its paints.
class RenderSwatch final : public RenderBox {
 public:
  void configure(Color color, double spill, std::shared_ptr<int> paints) {
    if (color != color_ || spill != spill_) markNeedsPaint();
    color_ = color;
    spill_ = spill;
    paints_ = std::move(paints);
  }
  void paint(PaintingContext& context, Offset offset) override {
    if (paints_) ++*paints_;
    context.canvas().drawRect(Rect::fromOffsetSize(offset, size_).inflate(spill_),
                              Paint{.color = color_});
  }

 protected:
  void performLayout() override { size_ = constraints().biggest(); }

 private:
  Color color_{};
  double spill_ = 0;
  std::shared_ptr<int> paints_{};
};

class Swatch final : public LeafRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Color color = colors::black;
    double spill = 0;
    std::shared_ptr<int> paints{};
  };
  explicit Swatch(Props p) : LeafRenderObjectWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    auto box = std::make_unique<RenderSwatch>();
    box->configure(props.color, props.spill, props.paints);
    return box;
  }
  void updateRenderObject(BuildContext&, RenderObject& ro) const override {
    static_cast<RenderSwatch&>(ro).configure(props.color, props.spill, props.paints);
  }
};

// A picture of fine detail (premultiplied, partly transparent) drawn scaled into the whole box:
// what a photo or a logo shown at a size it was not decoded at does.
class RenderPhoto final : public RenderBox {
 public:
  RenderPhoto() {
    Bitmap px(257, 257);
    uint32_t seed = 12345;
    for (int y = 0; y < px.height(); ++y) {
      for (int x = 0; x < px.width(); ++x) {
        seed = seed * 1664525 + 1013904223;
        const uint8_t a = uint8_t(seed >> 24 | 0x40);
        uint8_t* p = px.data() + y * px.stride() + x * 4;
        for (int c = 0; c < 3; ++c)
          p[c] = uint8_t(((seed >> (8 * c)) & 0xFF) * a / 255);
        p[3] = a;
      }
    }
    image_ = Image::fromBitmap(std::move(px));
  }
  void paint(PaintingContext& context, Offset offset) override {
    context.canvas().drawImageRect(image_, Rect::fromLTWH(0, 0, image_.width(), image_.height()),
                                   Rect::fromOffsetSize(offset, size_), FilterQuality::medium);
  }

 protected:
  void performLayout() override { size_ = constraints().biggest(); }

 private:
  Image image_{};
};

class Photo final : public LeafRenderObjectWidget {
 public:
  Photo() : LeafRenderObjectWidget(nullptr) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<RenderPhoto>();
  }
  void updateRenderObject(BuildContext&, RenderObject&) const override {}
};

// A binding drawing into a bitmap it keeps between frames, as the engine's buffer is kept.
class Screen {
 public:
  explicit Screen(Size size = {160, 120}, double dpr = 1.5)
      : loop_(std::make_unique<FakeClock>()),
        scope_(loop_),
        binding_(loop_, Embedder{}, WindowMetrics{.size = size, .devicePixelRatio = dpr}),
        pixels_(int(std::ceil(size.width * dpr)), int(std::ceil(size.height * dpr))) {}

  WidgetsBinding& binding() { return binding_; }
  const Bitmap& pixels() const { return pixels_; }

  void show(WidgetPtr widget) {
    binding_.attachRootWidget(std::move(widget));
    frame();
  }
  void frame() { binding_.drawFrame(pixels_, WidgetsBinding::TargetPixels::previousFrame); }
  // The same screen painted whole into a new bitmap.
  Bitmap whole() {
    Bitmap out(pixels_.width(), pixels_.height());
    binding_.paintWhole(out);
    return out;
  }

 private:
  EventLoop loop_;
  LoopScope scope_;
  WidgetsBinding binding_;
  Bitmap pixels_;
};

void expectSameAsWhole(Screen& screen) {
  const Bitmap kept = screen.pixels().clone();
  const BitmapDiff diff = compareBitmaps(kept, screen.whole(), 1);
  EXPECT_TRUE(diff.sameSize);
  EXPECT_EQ(diff.differingPixels, 0) << "largest channel difference " << diff.maxChannelDelta;
}

// What one swatch of the screen looks like and where it is.
struct Tile {
  Color color = Color(0xFF1E88E5);
  double left = 10, top = 10, size = 30.3;
  double spill = 0;
  bool shown = true;
};

// Four tiles over a background, the last half transparent over the one before it; tiles[0]
// sits inside an opacity and tiles[1] inside a clip.
WidgetPtr screenOf(const std::vector<Tile>& tiles, double opacity = 1) {
  WidgetList children;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile& t = tiles[i];
    if (!t.shown) continue;
    WidgetPtr swatch = make<Swatch>({.color = t.color, .spill = t.spill});
    if (i == 0) swatch = make<Opacity>({.opacity = opacity, .child = swatch});
    if (i == 1) swatch = make<ClipRect>({.child = swatch});
    children.push_back(make<Positioned>({.key = valueKey("tile " + std::to_string(i)),
                                         .left = t.left,
                                         .top = t.top,
                                         .width = t.size,
                                         .height = t.size,
                                         .child = swatch}));
  }
  return make<ColoredBox>(
      {.color = Color(0xFFF5F5F5), .child = make<Stack>({.children = std::move(children)})});
}

std::vector<Tile> fourTiles() {
  return {{.left = 8.25, .top = 8.25},
          {.color = Color(0xFF43A047), .left = 60.5, .top = 12.75},
          {.color = Color(0xFFE53935), .left = 100.1, .top = 60.6, .spill = 2},
          {.color = Color(0x80FDD835), .left = 110.7, .top = 70.2}};
}

TEST(PartialRepaint, EachKindOfChangeEndsInTheWholeRepaintsPixels) {
  struct Case {
    const char* name;
    std::function<void(std::vector<Tile>&, double& opacity)> change;
  };
  const Case cases[] = {
      {"a colour", [](auto& t, double&) { t[0].color = Color(0xFF8E24AA); }},
      {"a shadow that grows past the box's old area", [](auto& t, double&) { t[2].spill = 9; }},
      {"a shadow that shrinks", [](auto& t, double&) { t[2].spill = 0; }},
      {"a box moved by layout", [](auto& t, double&) { t[0].left = 40.6; }},
      {"a box that grows", [](auto& t, double&) { t[2].size = 50.5; }},
      {"a box removed", [](auto& t, double&) { t[2].shown = false; }},
      {"a box under a translucent one", [](auto& t, double&) { t[2].color = colors::black; }},
      {"a box inside a clip", [](auto& t, double&) { t[1].color = Color(0xFF00ACC1); }},
      {"an opacity around a box", [](auto&, double& o) { o = 0.4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    std::vector<Tile> tiles = fourTiles();
    double opacity = 1;
    screen.show(screenOf(tiles, opacity));
    c.change(tiles, opacity);
    screen.show(screenOf(tiles, opacity));
    expectSameAsWhole(screen);
  }
}

TEST(PartialRepaint, APartOfAScaledPictureRepaintedMatchesWhatWasKeptOfIt) {
  // The first frame draws the picture for the first time; the second repaints only what the
  // changed box covers of it, the rest is kept.
  auto build = [](Color color) {
    return make<ColoredBox>({
        .color = colors::white,
        .child = make<Stack>({.children =
                                  {
                                      make<Positioned>({.left = 5.5,
                                                        .top = 4.25,
                                                        .width = 131.3,
                                                        .height = 97.7,
                                                        .child = make<Photo>()}),
                                      make<Positioned>({.left = 50,
                                                        .top = 40,
                                                        .width = 20,
                                                        .height = 20,
                                                        .child = make<Swatch>({.color = color})}),
                                  }}),
    });
  };
  for (double dpr : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(dpr);
    Screen screen({160, 120}, dpr);
    screen.show(build(Color(0x80E53935)));
    screen.show(build(Color(0x801E88E5)));
    expectSameAsWhole(screen);
  }
}

TEST(PartialRepaint, ABoxThatAppearsIsPaintedWhereNothingWasBefore) {
  Screen screen;
  std::vector<Tile> tiles = fourTiles();
  tiles[3].shown = false;
  screen.show(screenOf(tiles));
  tiles[3].shown = true;
  tiles[3].left = 20;
  tiles[3].top = 80;
  screen.show(screenOf(tiles));
  expectSameAsWhole(screen);
}

TEST(PartialRepaint, OnlyTheChangedBoxPaintsAgain) {
  auto changed = std::make_shared<int>(0), other = std::make_shared<int>(0);
  auto build = [&](Color color) {
    return make<ColoredBox>({
        .color = colors::white,
        .child = make<Row>(
            {.children =
                 {
                     make<SizedBox>({.width = 50,
                                     .height = 50,
                                     .child = make<Swatch>({.color = color, .paints = changed})}),
                     make<SizedBox>(
                         {.width = 50,
                          .height = 50,
                          .child = make<Swatch>({.color = colors::black, .paints = other})}),
                 }}),
    });
  };
  Screen screen;
  screen.show(build(colors::red));
  ASSERT_EQ(*changed, 1);
  ASSERT_EQ(*other, 1);
  screen.show(build(colors::blue));
  EXPECT_EQ(*changed, 2);
  EXPECT_EQ(*other, 1);
  // A frame with nothing changed paints nothing.
  screen.frame();
  EXPECT_EQ(*changed, 2);
  EXPECT_EQ(*other, 1);
  expectSameAsWhole(screen);
}

TEST(PartialRepaint, AFrameIntoAnotherTargetDoesNotLeaveTheKeptOneBehind) {
  // A screenshot into a new bitmap takes the frame's changes; the kept buffer still holds the
  // frame before, so its next frame must paint whole.
  Screen screen;
  std::vector<Tile> tiles = fourTiles();
  screen.show(screenOf(tiles));
  tiles[0].color = Color(0xFF8E24AA);
  screen.binding().attachRootWidget(screenOf(tiles));
  Bitmap shot(screen.pixels().width(), screen.pixels().height());
  screen.binding().drawFrame(shot);
  screen.frame();
  EXPECT_EQ(compareBitmaps(screen.pixels(), shot, 1).differingPixels, 0);
}

TEST(PartialRepaint, ANewWindowSizeOrBackgroundPaintsWhole) {
  Screen screen({160, 120}, 1);
  screen.show(screenOf(fourTiles()));
  screen.binding().setBackgroundColor(Color(0xFF101010));
  screen.binding().attachRootWidget(make<Align>(
      {.child = make<SizedBox>({.width = 20, .height = 20, .child = make<Swatch>({})})}));
  screen.frame();
  expectSameAsWhole(screen);
}

}  // namespace
}  // namespace toolkit
