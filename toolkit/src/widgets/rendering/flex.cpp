/*
 * Lays children out in a row or column. Inflexible children are measured first with an unbounded
 * main axis, and the space left is split among flexible children by their flex factors. The box
 * then picks its size, records overflow, and places children using the main-axis alignment and
 * spacing and the cross-axis alignment. Intrinsic sizes are estimated with the same flex
 * proportions.
 */
#include "toolkit/widgets/rendering/flex.h"

#include <algorithm>

namespace toolkit {

// Returns the space before the first child and the extra gap between children. With 60 left over
// and three children: spaceBetween gives 0 and 30, spaceAround 10 and 20, spaceEvenly 15 and 15.
MainAxisSpacing distributeSpace(MainAxisAlignment a, double remaining, size_t n) {
  switch (a) {
    case MainAxisAlignment::start:
      return {0, 0};
    case MainAxisAlignment::end:
      return {remaining, 0};
    case MainAxisAlignment::center:
      return {remaining / 2, 0};
    case MainAxisAlignment::spaceBetween:
      // A single child gets no gap and stays at the start.
      return {0, n > 1 ? remaining / double(n - 1) : 0};
    case MainAxisAlignment::spaceAround: {
      const double between = n > 0 ? remaining / double(n) : 0;
      return {between / 2, between};
    }
    case MainAxisAlignment::spaceEvenly: {
      const double between = n > 0 ? remaining / double(n + 1) : 0;
      return {between, between};
    }
  }
  return {};
}

void RenderFlex::setConfig(const Config& c) {
  // An equal config leaves layout alone.
  if (c == config_) return;
  config_ = c;
  markNeedsLayout();
}

namespace {
double mainOf(Axis a, Size s) {
  return a == Axis::horizontal ? s.width : s.height;
}
double crossOf(Axis a, Size s) {
  return a == Axis::horizontal ? s.height : s.width;
}
Size sizeOf(Axis a, double main, double cross) {
  return a == Axis::horizontal ? Size{main, cross} : Size{cross, main};
}
BoxConstraints constraintsOf(Axis a, double minMain, double maxMain, double minCross,
                             double maxCross) {
  return a == Axis::horizontal ? BoxConstraints{minMain, maxMain, minCross, maxCross}
                               : BoxConstraints{minCross, maxCross, minMain, maxMain};
}
}  // namespace

void RenderFlex::performLayout() {
  const BoxConstraints& c = constraints();
  const Axis axis = config_.direction;
  const double maxMain = axis == Axis::horizontal ? c.maxWidth : c.maxHeight;
  const double maxCross = axis == Axis::horizontal ? c.maxHeight : c.maxWidth;
  // With an unbounded main axis there is nothing to share, so every child is laid out as
  // inflexible.
  const bool canFlex = maxMain < kInfinity;
  const bool stretch = config_.crossAxisAlignment == CrossAxisAlignment::stretch;
  // Stretch with a bounded cross axis forces every child to the full cross extent.
  const double minCross = stretch && maxCross < kInfinity ? maxCross : 0;
  const size_t n = children_.size();
  // Spacing 8 with four children reserves 24.
  const double gaps = n > 1 ? config_.spacing * double(n - 1) : 0;

  int totalFlex = 0;
  double allocated = gaps, crossSize = 0;
  RenderBox* lastFlex = nullptr;
  for (RenderBox* child : children_) {
    const int flex = canFlex ? child->parentData.flex : 0;
    if (flex > 0) {
      totalFlex += flex;
      lastFlex = child;
      continue;
    }
    child->layout(constraintsOf(axis, 0, kInfinity, minCross, maxCross), true);
    allocated += mainOf(axis, child->size());
    crossSize = std::max(crossSize, crossOf(axis, child->size()));
  }
  if (totalFlex > 0) {
    // Clamped at zero, so flexible children get no extent once inflexible ones already overflow.
    const double freeSpace = std::max(0.0, maxMain - allocated);
    // With maxMain 300, 100 allocated and flexes 1 and 3, perFlex is 50, giving extents of 50 and
    // 150.
    const double perFlex = freeSpace / totalFlex;
    double flexAllocated = 0;
    for (RenderBox* child : children_) {
      const int flex = child->parentData.flex;
      if (flex <= 0) continue;
      // The last flexible child takes the rounding remainder so the row fills exactly.
      const double extent = child == lastFlex ? freeSpace - flexAllocated : perFlex * flex;
      // A loose fit lets the child end up smaller than its share.
      const double minExtent = child->parentData.fit == FlexFit::tight ? extent : 0;
      child->layout(constraintsOf(axis, minExtent, extent, minCross, maxCross), true);
      const double used = mainOf(axis, child->size());
      // The child's actual size is counted, so a loose child that stays small leaves space for
      // alignment.
      allocated += used;
      flexAllocated += extent;
      crossSize = std::max(crossSize, crossOf(axis, child->size()));
    }
  }

  // MainAxisSize::max fills a bounded main axis; otherwise the box shrinks to its content.
  const double idealMain =
      canFlex && config_.mainAxisSize == MainAxisSize::max ? maxMain : allocated;
  if (stretch) crossSize = std::max(crossSize, minCross);
  size_ = c.constrain(sizeOf(axis, idealMain, crossSize));
  const double actualMain = mainOf(axis, size_);
  crossSize = crossOf(axis, size_);
  // Negative delta is overflow: main 200 with 230 allocated records 30 and leaves alignment
  // nothing to share.
  const double delta = actualMain - allocated;
  overflow_ = std::max(0.0, -delta);
  const MainAxisSpacing spacing =
      distributeSpace(config_.mainAxisAlignment, std::max(0.0, delta), n);

  double pos = spacing.leading;
  for (RenderBox* child : children_) {
    const Size cs = child->size();
    double crossPos = 0;
    switch (config_.crossAxisAlignment) {
      case CrossAxisAlignment::end:
        crossPos = crossSize - crossOf(axis, cs);
        break;
      case CrossAxisAlignment::center:
        crossPos = (crossSize - crossOf(axis, cs)) / 2;
        break;
      // Start, stretch and any other alignment place the child at cross position 0.
      default:
        break;
    }
    child->parentData.offset =
        axis == Axis::horizontal ? Offset{pos, crossPos} : Offset{crossPos, pos};
    // Advance past the child, the alignment gap and the configured spacing.
    pos += mainOf(axis, cs) + spacing.between + config_.spacing;
  }
}

// Along the main axis, every flexible child needs its intrinsic size at its flex share. Flex 1
// needing 40 and flex 2 needing 60 give max(40, 30) = 40 per flex, so 120 for both.
double RenderFlex::intrinsic(bool mainAxis, bool max, double extent) const {
  const Axis axis = config_.direction;
  auto childMain = [&](const RenderBox& b) {
    if (axis == Axis::horizontal) {
      return max ? b.getMaxIntrinsicWidth(extent) : b.getMinIntrinsicWidth(extent);
    }
    return max ? b.getMaxIntrinsicHeight(extent) : b.getMinIntrinsicHeight(extent);
  };
  // Cross extents are measured at unbounded size, whatever extent is passed in.
  auto childCross = [&](const RenderBox& b) {
    if (axis == Axis::horizontal) {
      return max ? b.getMaxIntrinsicHeight(kInfinity) : b.getMinIntrinsicHeight(kInfinity);
    }
    return max ? b.getMaxIntrinsicWidth(kInfinity) : b.getMinIntrinsicWidth(kInfinity);
  };
  if (mainAxis) {
    // Flexible children need room in proportion to their flex.
    double inflexible = 0, maxPerFlex = 0;
    int totalFlex = 0;
    for (RenderBox* c : children_) {
      const int flex = c->parentData.flex;
      const double v = childMain(*c);
      if (flex > 0) {
        totalFlex += flex;
        maxPerFlex = std::max(maxPerFlex, v / flex);
      } else {
        inflexible += v;
      }
    }
    const size_t n = children_.size();
    return inflexible + maxPerFlex * totalFlex + (n > 1 ? config_.spacing * double(n - 1) : 0);
  }
  double cross = 0;
  for (RenderBox* c : children_)
    cross = std::max(cross, childCross(*c));
  return cross;
}

// Width is the main axis only for a horizontal flex; otherwise it is the cross axis.
double RenderFlex::computeMinIntrinsicWidth(double h) const {
  return intrinsic(config_.direction == Axis::horizontal, false, h);
}
double RenderFlex::computeMaxIntrinsicWidth(double h) const {
  return intrinsic(config_.direction == Axis::horizontal, true, h);
}
double RenderFlex::computeMinIntrinsicHeight(double w) const {
  return intrinsic(config_.direction == Axis::vertical, false, w);
}
double RenderFlex::computeMaxIntrinsicHeight(double w) const {
  return intrinsic(config_.direction == Axis::vertical, true, w);
}

}  // namespace toolkit
