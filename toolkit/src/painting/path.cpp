/*
 * Records a path as a list of verbs with their points, tracking the current point and the start of
 * the subpath so that quadratics, arcs and closes know where they begin and end. Rectangles,
 * rounded rectangles, ovals and circles are built from the same moveTo, lineTo, cubicTo and close
 * calls, the rounded ones through appendRRect. Bounds and shifted copies read and rewrite the
 * stored points directly.
 */
#include "toolkit/painting/path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rrect_geometry.h"

namespace toolkit {

void Path::moveTo(double x, double y) {
  commands_.push_back({Verb::move, {x, y}});
  current_ = start_ = {x, y};
}

void Path::lineTo(double x, double y) {
  // A first lineTo becomes a move, so a recorded path never opens with a line.
  if (commands_.empty()) return moveTo(x, y);
  commands_.push_back({Verb::line, {x, y}});
  current_ = {x, y};
}

void Path::quadraticTo(double cx, double cy, double x, double y) {
  if (commands_.empty()) moveTo(cx, cy);
  // A quadratic is the cubic whose controls sit two thirds of the way to the quadratic's control.
  Offset p0 = current_;
  // For example, from (0,0) with control (3,0) to (3,3), this gives controls (2,0) and (3,1).
  cubicTo(p0.dx + 2.0 / 3 * (cx - p0.dx), p0.dy + 2.0 / 3 * (cy - p0.dy), x + 2.0 / 3 * (cx - x),
          y + 2.0 / 3 * (cy - y), x, y);
}

void Path::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (commands_.empty()) moveTo(x1, y1);
  commands_.push_back({Verb::cubic, {x1, y1, x2, y2, x3, y3}});
  current_ = {x3, y3};
}

void Path::arc(Offset center, double radius, double startAngle, double sweepAngle) {
  commands_.push_back({Verb::arc, {center.dx, center.dy, radius, startAngle, sweepAngle}});
  double end = startAngle + sweepAngle;
  Offset first{center.dx + radius * std::cos(startAngle),
               center.dy + radius * std::sin(startAngle)};
  // An arc records no move of its own, so only an arc that opens the path sets where close
  // returns.
  if (commands_.size() == 1) start_ = first;
  current_ = {center.dx + radius * std::cos(end), center.dy + radius * std::sin(end)};
}

void Path::close() {
  // Closing an empty path records nothing.
  if (commands_.empty()) return;
  commands_.push_back({Verb::close, {}});
  current_ = start_;
}

void Path::addRect(const Rect& r) {
  moveTo(r.left, r.top);
  lineTo(r.right, r.top);
  lineTo(r.right, r.bottom);
  lineTo(r.left, r.bottom);
  close();
}

void Path::addRRect(const RRect& rr) {
  appendRRect(*this, rr);
}

void Path::addOval(const Rect& b) {
  // Radii of half the width and half the height make the four corners meet, giving an ellipse.
  appendRRect(*this, RRect{b, BorderRadius::all({b.width() / 2, b.height() / 2})});
}

void Path::addCircle(Offset c, double r) {
  addOval(Rect{c.dx - r, c.dy - r, c.dx + r, c.dy + r});
}

// Boxes every stored point, so cubics add their control points and the result can be larger than
// the drawn curve.
Rect Path::bounds() const {
  if (commands_.empty()) return {};
  double l = kInfinity, t = kInfinity, r = -kInfinity, b = -kInfinity;
  auto add = [&](double x, double y) {
    l = std::min(l, x);
    t = std::min(t, y);
    r = std::max(r, x);
    b = std::max(b, y);
  };
  for (const Command& c : commands_) {
    switch (c.verb) {
      case Verb::move:
      case Verb::line:
        add(c.p[0], c.p[1]);
        break;
      case Verb::cubic:
        add(c.p[0], c.p[1]);
        add(c.p[2], c.p[3]);
        add(c.p[4], c.p[5]);
        break;
      case Verb::arc:
        // Arcs add the whole circle's box, whatever their sweep.
        add(c.p[0] - c.p[2], c.p[1] - c.p[2]);
        add(c.p[0] + c.p[2], c.p[1] + c.p[2]);
        break;
      case Verb::close:
        break;
    }
  }
  return {l, t, r, b};
}

Path Path::shifted(Offset by) const {
  Path out = *this;
  for (Command& c : out.commands_) {
    switch (c.verb) {
      case Verb::cubic:
        c.p[4] += by.dx;
        c.p[5] += by.dy;
        c.p[2] += by.dx;
        c.p[3] += by.dy;
        // After the cubic's last two points, its first point moves like a move's, a line's or an
        // arc's centre; an arc's radius and angles stay as they are.
        [[fallthrough]];
      case Verb::move:
      case Verb::line:
      case Verb::arc:
        c.p[0] += by.dx;
        c.p[1] += by.dy;
        break;
      case Verb::close:
        break;
    }
  }
  out.current_ = current_ + by;
  out.start_ = start_ + by;
  return out;
}

}  // namespace toolkit
