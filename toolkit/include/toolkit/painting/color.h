// 32-bit ARGB colour, as themes and widgets name it (0xAARRGGBB).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace toolkit {

struct Color {
  // Defaults to opaque black, so a default-constructed Color is visible rather than transparent.
  uint32_t value = 0xFF000000;

  constexpr Color() = default;
  constexpr explicit Color(uint32_t argb) : value(argb) {}

  // Each channel is masked to its low 8 bits, so out-of-range inputs wrap rather than clamp:
  // fromARGB(256, 0, 0, 0) gets alpha 0, and -1 gives 255.
  static constexpr Color fromARGB(int a, int r, int g, int b) {
    return Color((uint32_t(a & 0xFF) << 24) | (uint32_t(r & 0xFF) << 16) |
                 (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF));
  }

  constexpr int alpha() const { return (value >> 24) & 0xFF; }
  constexpr int red() const { return (value >> 16) & 0xFF; }
  constexpr int green() const { return (value >> 8) & 0xFF; }
  constexpr int blue() const { return value & 0xFF; }
  constexpr double opacity() const { return alpha() / 255.0; }

  constexpr Color withAlpha(int a) const { return fromARGB(a, red(), green(), blue()); }
  // Opacity in [0, 1], rounded to the nearest alpha step.
  Color withOpacity(double o) const {
    // For example, 0.5 × 255 = 127.5 rounds to alpha 128; inputs below 0 or above 1 clamp first,
    // to 0 and 255.
    return withAlpha(int(std::lround(std::clamp(o, 0.0, 1.0) * 255.0)));
  }

  // Compares the packed 32-bit value, so all four channels must match.
  constexpr bool operator==(const Color&) const = default;
};

namespace colors {
inline constexpr Color transparent{0x00000000};
inline constexpr Color black{0xFF000000};
inline constexpr Color white{0xFFFFFFFF};
inline constexpr Color red{0xFFF44336};
inline constexpr Color green{0xFF4CAF50};
inline constexpr Color blue{0xFF2196F3};
inline constexpr Color grey{0xFF9E9E9E};
inline constexpr Color amber{0xFFFFC107};
inline constexpr Color orange{0xFFFF9800};
}  // namespace colors

}  // namespace toolkit
