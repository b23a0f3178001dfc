// Box constraints: the range of sizes a parent allows a child in layout.
#pragma once

#include <string>

#include "toolkit/painting/geometry.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

struct BoxConstraints {
  double minWidth = 0;
  double maxWidth = kInfinity;
  double minHeight = 0;
  double maxHeight = kInfinity;

  // Exactly this size.
  static constexpr BoxConstraints tight(Size s) { return {s.width, s.width, s.height, s.height}; }
  // Exactly the given dimensions where set (negative: unconstrained in that axis).
  static constexpr BoxConstraints tightFor(double width = -1, double height = -1) {
    return {width >= 0 ? width : 0, width >= 0 ? width : kInfinity, height >= 0 ? height : 0,
            height >= 0 ? height : kInfinity};
  }
  // Anything from zero up to the size.
  static constexpr BoxConstraints loose(Size s) { return {0, s.width, 0, s.height}; }
  // As large as possible in the given dimensions where set (negative: unconstrained, i.e.
  // infinite), which forces the parent's size when it is bounded.
  static constexpr BoxConstraints expand(double width = -1, double height = -1) {
    return {width >= 0 ? width : kInfinity, width >= 0 ? width : kInfinity,
            height >= 0 ? height : kInfinity, height >= 0 ? height : kInfinity};
  }

  constexpr bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  constexpr bool hasBoundedHeight() const { return maxHeight < kInfinity; }
  constexpr bool hasTightWidth() const { return minWidth >= maxWidth; }
  constexpr bool hasTightHeight() const { return minHeight >= maxHeight; }
  constexpr bool isTight() const { return hasTightWidth() && hasTightHeight(); }
  constexpr bool isNormalized() const {
    return minWidth >= 0 && minWidth <= maxWidth && minHeight >= 0 && minHeight <= maxHeight;
  }

  constexpr double constrainWidth(double w) const {
    return std::max(minWidth, std::min(maxWidth, w));
  }
  constexpr double constrainHeight(double h) const {
    return std::max(minHeight, std::min(maxHeight, h));
  }
  // The size nearest to s that satisfies these constraints.
  constexpr Size constrain(Size s) const {
    return {constrainWidth(s.width), constrainHeight(s.height)};
  }
  // Keeps the aspect ratio of s while fitting (used by aspect-ratio and image sizing).
  Size constrainSizeAndAttemptToPreserveAspectRatio(Size s) const;

  constexpr Size biggest() const { return {constrainWidth(kInfinity), constrainHeight(kInfinity)}; }
  constexpr Size smallest() const { return {constrainWidth(0), constrainHeight(0)}; }

  // The same maxima with the minima dropped to zero.
  constexpr BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
  // These constraints made to respect `other` (each bound clamped into other's range).
  constexpr BoxConstraints enforce(const BoxConstraints& o) const {
    return {std::clamp(minWidth, o.minWidth, o.maxWidth),
            std::clamp(maxWidth, o.minWidth, o.maxWidth),
            std::clamp(minHeight, o.minHeight, o.maxHeight),
            std::clamp(maxHeight, o.minHeight, o.maxHeight)};
  }
  // Tight in the given dimensions (negative: unchanged), within these constraints.
  constexpr BoxConstraints tighten(double width = -1, double height = -1) const {
    BoxConstraints c = *this;
    if (width >= 0) c.minWidth = c.maxWidth = std::clamp(width, minWidth, maxWidth);
    if (height >= 0) c.minHeight = c.maxHeight = std::clamp(height, minHeight, maxHeight);
    return c;
  }
  // Space left after the insets (never negative).
  constexpr BoxConstraints deflate(const EdgeInsets& e) const {
    const double h = e.horizontal(), v = e.vertical();
    const double dMinW = std::max(0.0, minWidth - h), dMinH = std::max(0.0, minHeight - v);
    return {dMinW, std::max(dMinW, maxWidth - h), dMinH, std::max(dMinH, maxHeight - v)};
  }
  constexpr BoxConstraints widthConstraints() const { return {minWidth, maxWidth, 0, kInfinity}; }
  constexpr BoxConstraints heightConstraints() const {
    return {0, kInfinity, minHeight, maxHeight};
  }

  constexpr bool operator==(const BoxConstraints&) const = default;
  std::string toString() const;
};

}  // namespace toolkit
