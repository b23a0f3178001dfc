/*
 * Places children in runs along the main axis, starting a new run whenever the next child would
 * not fit, and stacks the runs along the cross axis. The first pass lays out every child and
 * groups the children into runs, each with its summed main extent and largest cross extent. The
 * second pass positions the runs with runAlignment, and the children within each run with
 * alignment and crossAxisAlignment.
 */
#include "toolkit/widgets/rendering/wrap.h"

#include <algorithm>

namespace toolkit {

void RenderWrap::setConfig(const Config& c) {
  if (c == config_) return;
  config_ = c;
  markNeedsLayout();
}

namespace {
MainAxisSpacing spacingFor(WrapAlignment a, double free, size_t n) {
  // The cast goes through int, so each WrapAlignment value is read as the MainAxisAlignment with
  // the same number.
  return distributeSpace(static_cast<MainAxisAlignment>(static_cast<int>(a)), free, n);
}
}  // namespace

void RenderWrap::performLayout() {
  const BoxConstraints& c = constraints();
  const bool horizontal = config_.direction == Axis::horizontal;
  const double mainLimit = horizontal ? c.maxWidth : c.maxHeight;
  // Children are bounded only along the main axis; across it they may take any size.
  const BoxConstraints childConstraints = horizontal ? BoxConstraints{0, c.maxWidth, 0, kInfinity}
                                                     : BoxConstraints{0, kInfinity, 0, c.maxHeight};
  auto mainOf = [&](Size s) { return horizontal ? s.width : s.height; };
  auto crossOf = [&](Size s) { return horizontal ? s.height : s.width; };

  struct Run {
    size_t first = 0, count = 0;
    double main = 0, cross = 0;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < children_.size(); ++i) {
    RenderBox* child = children_[i];
    child->layout(childConstraints, true);
    const double m = mainOf(child->size());
    if (runs.empty() ||
        (runs.back().count > 0 && runs.back().main + config_.spacing + m > mainLimit + 1e-9)) {
      runs.push_back({i, 0, 0, 0});
    }
    Run& run = runs.back();
    run.main += (run.count > 0 ? config_.spacing : 0) + m;
    run.cross = std::max(run.cross, crossOf(child->size()));
    ++run.count;
  }
  double mainExtent = 0, crossExtent = 0;
  for (const Run& r : runs) {
    mainExtent = std::max(mainExtent, r.main);
    crossExtent += r.cross;
  }
  // runSpacing goes only between runs, so n runs add n-1 gaps.
  if (runs.size() > 1) crossExtent += config_.runSpacing * double(runs.size() - 1);
  size_ = c.constrain(horizontal ? Size{mainExtent, crossExtent} : Size{crossExtent, mainExtent});
  const double containerMain = mainOf(size_), containerCross = crossOf(size_);

  const MainAxisSpacing runSpace =
      spacingFor(config_.runAlignment, std::max(0.0, containerCross - crossExtent), runs.size());
  double crossPos = runSpace.leading;
  for (const Run& run : runs) {
    const MainAxisSpacing space =
        spacingFor(config_.alignment, std::max(0.0, containerMain - run.main), run.count);
    double mainPos = space.leading;
    for (size_t i = run.first; i < run.first + run.count; ++i) {
      RenderBox* child = children_[i];
      double within = 0;
      // The run's spare cross space aligns the child: all of it for end, half for center, and none
      // otherwise.
      const double free = run.cross - crossOf(child->size());
      if (config_.crossAxisAlignment == WrapCrossAlignment::end) within = free;
      if (config_.crossAxisAlignment == WrapCrossAlignment::center) within = free / 2;
      child->parentData.offset =
          horizontal ? Offset{mainPos, crossPos + within} : Offset{crossPos + within, mainPos};
      // Advances by the child's extent, plus the fixed spacing, plus any gap distributed by the
      // alignment.
      mainPos += mainOf(child->size()) + config_.spacing + space.between;
    }
    crossPos += run.cross + config_.runSpacing + runSpace.between;
  }
}

}  // namespace toolkit
