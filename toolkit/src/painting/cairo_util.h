// Small bridges between the toolkit's value types and Cairo.
#pragma once

#include <cairo.h>

#include <memory>

#include "toolkit/painting/color.h"
#include "toolkit/painting/path.h"

namespace toolkit {

// A surface destroyed with its owner.
struct SurfaceDestroyer {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using OwnedSurface = std::unique_ptr<cairo_surface_t, SurfaceDestroyer>;

inline void setSourceColor(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.opacity());
}

// Lets appendRRect write straight into a Cairo path.
struct CairoPathSink {
  cairo_t* cr;
  void moveTo(double x, double y) { cairo_move_to(cr, x, y); }
  void lineTo(double x, double y) { cairo_line_to(cr, x, y); }
  void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
  }
  void close() { cairo_close_path(cr); }
};

// Appends the path's commands to the context's current path.
void appendPath(cairo_t* cr, const Path& path);

}  // namespace toolkit
