// A vector path value type in logical pixels.
#pragma once

#include <vector>

#include "toolkit/painting/geometry.h"

namespace toolkit {

enum class PathFillType { nonZero, evenOdd };

class Path {
 public:
  enum class Verb { move, line, cubic, arc, close };
  struct Command {
    Verb verb;
    // move/line: x,y in p[0..1]; cubic: control 1, control 2, end in p[0..5];
    // arc: centre x, y, radius, start angle, sweep angle (radians, clockwise on screen) in p[0..4].
    double p[6];
  };

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void quadraticTo(double cx, double cy, double x, double y);
  void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // A circular arc; connects to the current point with a line, as Cairo does.
  void arc(Offset center, double radius, double startAngle, double sweepAngle);
  void close();

  void addRect(const Rect& r);
  void addRRect(const RRect& rr);
  void addOval(const Rect& bounds);
  void addCircle(Offset center, double radius);

  PathFillType fillType = PathFillType::nonZero;

  bool isEmpty() const { return commands_.empty(); }
  const std::vector<Command>& commands() const { return commands_; }
  // Bounds of all points and control points (a superset of the exact bounds).
  Rect bounds() const;
  Path shifted(Offset by) const;

 private:
  std::vector<Command> commands_;
  Offset current_;
  Offset start_;
};

}  // namespace toolkit
