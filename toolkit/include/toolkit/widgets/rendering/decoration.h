// How a box is decorated: fill, gradient, border, corner radii or circle shape, shadows.
#pragma once

#include <optional>
#include <vector>

#include "toolkit/painting/canvas.h"
#include "toolkit/widgets/rendering/alignment.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

struct BorderSide {
  Color color = colors::black;
  double width = 1;  // 0: no line
  bool operator==(const BorderSide&) const = default;
  static constexpr BorderSide none() { return {colors::transparent, 0}; }
};

struct Border {
  BorderSide top = BorderSide::none();
  BorderSide right = BorderSide::none();
  BorderSide bottom = BorderSide::none();
  BorderSide left = BorderSide::none();

  static constexpr Border all(Color color = colors::black, double width = 1) {
    const BorderSide s{color, width};
    return {s, s, s, s};
  }
  constexpr bool isUniform() const { return top == right && right == bottom && bottom == left; }
  constexpr EdgeInsets dimensions() const {
    return {left.width, top.width, right.width, bottom.width};
  }
  bool operator==(const Border&) const = default;
};

// A linear gradient placed by alignments within the painted box (so it scales with the box).
struct BoxGradient {
  Alignment begin = Alignment::centerLeft();
  Alignment end = Alignment::centerRight();
  std::vector<Color> colors{};
  std::vector<double> stops{};  // empty: evenly spread; else one per colour, 0..1
  bool operator==(const BoxGradient&) const = default;
  LinearGradient toShader(const Rect& rect) const;
};

enum class BoxShape { rectangle, circle };

struct BoxDecoration {
  std::optional<Color> color{};
  std::optional<BoxGradient> gradient{};  // painted over color
  std::optional<Border> border{};
  BorderRadius borderRadius{};  // rectangles only
  BoxShape shape = BoxShape::rectangle;
  std::vector<BoxShadow> boxShadow{};
  bool operator==(const BoxDecoration&) const = default;

  // Space the border takes inside the box.
  EdgeInsets padding() const { return border ? border->dimensions() : EdgeInsets{}; }
  // The decorated area contains the point (circles: inside the circle).
  bool hitTest(Size size, Offset position) const;
  void paint(Canvas& canvas, const Rect& rect) const;
  // The outline of the decoration for a box: for circles, the inscribed circle's square.
  RRect outline(const Rect& rect) const;
};

}  // namespace toolkit
