// Box shadows and the material elevation shadows built from them.
#pragma once

#include <vector>

#include "toolkit/painting/color.h"
#include "toolkit/painting/geometry.h"

namespace toolkit {

// A soft shadow cast by a (rounded) box, as CSS box-shadow: the box is grown by spreadRadius,
// moved by offset, and blurred with a gaussian of sigma = blurRadius * 0.57735 + 0.5
// (blurRadius 0 is a hard shadow).
struct BoxShadow {
  Color color = Color(0x33000000);
  Offset offset{};
  double blurRadius = 0;
  double spreadRadius = 0;

  double blurSigma() const { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }
  bool operator==(const BoxShadow&) const = default;
};

// The two shadows (key and ambient) of a surface raised by `elevation` logical pixels; empty for
// elevation <= 0. shadowColor's alpha is replaced by the alphas the elevation calls for.
std::vector<BoxShadow> elevationShadows(double elevation, Color shadowColor = colors::black);

}  // namespace toolkit
