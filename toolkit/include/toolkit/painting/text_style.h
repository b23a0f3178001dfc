// Text styling values shared by paragraphs, text widgets and themes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/painting/color.h"

namespace toolkit {

// CSS-style numeric weights; any multiple of 100 in 100..900 may be cast in.
enum class FontWeight : int {
  thin = 100,
  extraLight = 200,
  light = 300,
  normal = 400,
  medium = 500,
  semiBold = 600,
  bold = 700,
  extraBold = 800,
  black = 900,
};

enum class TextAlign { left, right, center, justify, start, end };
enum class TextDirection { ltr, rtl };

struct TextStyle {
  // Families tried in order; empty means defaultFontFamilies() (see fonts.h). Fontconfig still
  // falls back per character for scripts none of them covers.
  std::vector<std::string> families{};
  double fontSize = 14;  // logical pixels
  FontWeight weight = FontWeight::normal;
  bool italic = false;
  Color color = colors::black;
  bool underline = false;
  bool lineThrough = false;
  std::optional<Color> decorationColor{};  // default: color
  double letterSpacing = 0;                // extra logical pixels between characters
  double height = 0;                       // line height as a multiple of fontSize; 0: font's own

  bool operator==(const TextStyle&) const = default;
};

}  // namespace toolkit
