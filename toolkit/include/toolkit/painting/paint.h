// How shapes are filled or stroked.
#pragma once

#include <optional>
#include <vector>

#include "toolkit/painting/color.h"
#include "toolkit/painting/geometry.h"

namespace toolkit {

enum class PaintStyle { fill, stroke };
enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };
// The compositing operators the toolkit needs; srcOver is ordinary painting. srcIn and srcATop
// tint what is already drawn (e.g. an icon in a layer) with the paint's colour.
enum class BlendMode { srcOver, src, clear, srcIn, srcATop, dstIn, dstOut, multiply, screen };
enum class FilterQuality { none, low, medium, high };

struct GradientStop {
  double offset = 0;  // 0..1 along the gradient line
  Color color{};
};

// A linear gradient between two points in the canvas's current (logical) coordinates.
// Beyond the ends the end colours extend (clamp).
struct LinearGradient {
  Offset from{};
  Offset to{};
  std::vector<GradientStop> stops{};

  // Stops spread evenly from first to last colour.
  static LinearGradient evenly(Offset from, Offset to, std::vector<Color> colors);
};

struct Paint {
  Color color = colors::black;
  PaintStyle style = PaintStyle::fill;
  double strokeWidth = 1;  // logical pixels; 0 draws a hairline of one device pixel
  StrokeCap strokeCap = StrokeCap::butt;
  StrokeJoin strokeJoin = StrokeJoin::miter;
  bool antiAlias = true;
  // When set, replaces color; color's alpha still scales the gradient's opacity.
  std::optional<LinearGradient> shader{};
  BlendMode blendMode = BlendMode::srcOver;
};

}  // namespace toolkit
