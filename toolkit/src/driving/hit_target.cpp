/*
 * Works out where an action on a found widget would land, the center of its render box in global
 * coordinates, and whether a pointer there would reach that box. It lays out first. It rejects
 * points outside the window, then hit-tests and accepts if any live hit is the box or sits inside
 * it. On failure the target keeps the position and gets a problem text naming the action, the
 * finder, the point and the reason.
 */
#include "toolkit/driving/hit_target.h"

#include <algorithm>
#include <sstream>

#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

namespace {

// True when ancestor is box itself or any parent reached by walking upward from it.
bool isInside(const RenderObject* box, const RenderObject& ancestor) {
  for (const RenderObject* o = box; o; o = o->parent()) {
    if (o == &ancestor) return true;
  }
  return false;
}

std::string formatOffset(Offset p) {
  std::ostringstream out;
  out << "(" << p.dx << ", " << p.dy << ")";
  return out.str();
}

}  // namespace

HitTarget hitTarget(WidgetsBinding& binding, const Finder& finder, const char* action) {
  // Hit testing needs the current layout, as the binding's own pointer handling does.
  binding.buildAndLayout();
  RenderBox& box = finder.renderBox();
  HitTarget target{.position = box.globalRect().center()};
  const Size window = binding.windowMetrics().size;
  const std::string where =
      std::string(action) + " on " + finder.description() + " at " + formatOffset(target.position);
  if (!window.contains(target.position)) {
    std::ostringstream why;
    why << where << ": the point is outside the " << window.width << "x" << window.height
        << " window";
    target.problem = why.str();
    return target;
  }
  const HitTestResult result = binding.hitTest(target.position);
  std::vector<RenderBox*> hits;
  for (const auto& entry : result.path()) {
    if (entry.isAlive()) hits.push_back(entry.target);
  }
  // The cover named is the first live entry of the hit path, not necessarily the nearest one to
  // the box.
  if (std::none_of(hits.begin(), hits.end(), [&](RenderBox* b) { return isInside(b, box); })) {
    target.problem = where + " would not reach it: " +
                     (hits.empty() ? std::string("nothing is hit there")
                                   : "it is covered by " + hits.front()->typeName());
  }
  return target;
}

}  // namespace toolkit
