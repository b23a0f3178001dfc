// Rounded clips the canvas keeps out of Cairo's clip.
//
// Cairo clips to a rounded outline by compositing every later image and glyph run through a
// coverage mask of it. Most of what a rounded card holds (its text, its middle) never reaches the
// corners or the partly covered edge pixels, where the outline differs from its box of whole
// device pixels. So Cairo clips only to that box, and a draw is cut by the outline itself only
// where it reaches there: an image is filled as the outline, anything else is drawn under the
// outline as Cairo's clip for that draw alone (which is what every draw paid before).
// Text always goes under the outline: Cairo blends the overlapping glyphs of a cluster (Thai and
// Khmer marks) differently with and without a clip mask, and what text looks like must not
// depend on whether a card is rounded.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "cairo_util.h"
#include "rrect_geometry.h"
#include "toolkit/painting/geometry.h"

namespace toolkit {

class RoundClips {
 public:
  // A clip made at save depth `depth`; `device` is in device pixels.
  void add(const RRect& device, size_t depth) {
    Clip c;
    c.outline = {device.rect, fittedRadii(device)};
    const Rect& r = device.rect;
    c.inner = {std::ceil(r.left), std::ceil(r.top), std::floor(r.right), std::floor(r.bottom)};
    c.depth = depth;
    clips_.push_back(c);
  }

  // After a restore to save depth `depth`: clips made deeper are gone, and those put into
  // Cairo's clip deeper are out of it again.
  void restoredTo(size_t depth) {
    while (!clips_.empty() && clips_.back().depth > depth)
      clips_.pop_back();
    for (Clip& c : clips_) {
      if (c.appliedAt > depth) c.appliedAt = kNotApplied;
    }
  }

  bool empty() const { return clips_.empty(); }

  // The clips, not in Cairo's clip, that change what a draw covering `device` (device pixels)
  // shows; with `anywhere`, those it overlaps at all. Calls f(outline) for each and returns how
  // many there were.
  template <typename F>
  int forEachCutting(const Rect& device, F&& f, bool anywhere = false) const {
    int n = 0;
    if (clips_.empty()) return 0;
    // The pixels the draw may touch.
    const Rect px{std::floor(device.left), std::floor(device.top), std::ceil(device.right),
                  std::ceil(device.bottom)};
    for (const Clip& c : clips_) {
      if (c.appliedAt != kNotApplied || !(anywhere ? overlaps(c, px) : cuts(c, px))) continue;
      ++n;
      f(c.outline);
    }
    return n;
  }

  // Puts the clips cutting `device` into Cairo's clip of the current state (the caller saved it
  // and restores it after the draw).
  void clipForDraw(cairo_t* cr, const Rect& device, bool anywhere = false) const {
    cairo_matrix_t m;
    bool saved = false;
    forEachCutting(
        device,
        [&](const RRect& outline) {
          if (!saved) {
            cairo_get_matrix(cr, &m);
            cairo_identity_matrix(cr);
            saved = true;
          }
          clipTo(cr, outline);
        },
        anywhere);
    if (saved) cairo_set_matrix(cr, &m);
  }

  // Puts every clip into Cairo's clip at save depth `depth` (for drawing the canvas cannot see).
  void applyAll(cairo_t* cr, size_t depth) {
    cairo_matrix_t m;
    bool saved = false;
    for (Clip& c : clips_) {
      if (c.appliedAt != kNotApplied) continue;
      if (!saved) {
        cairo_get_matrix(cr, &m);
        cairo_identity_matrix(cr);
        saved = true;
      }
      clipTo(cr, c.outline);
      c.appliedAt = depth;
    }
    if (saved) cairo_set_matrix(cr, &m);
  }

  // Appends the outline (device pixels) to the current path.
  static void appendOutline(cairo_t* cr, const RRect& outline) {
    CairoPathSink sink{cr};
    appendRRect(sink, outline);
  }

 private:
  static constexpr size_t kNotApplied = static_cast<size_t>(-1);
  struct Clip {
    RRect outline{};  // device pixels, radii fitted
    Rect inner{};     // the whole pixels inside its box
    size_t depth = 0;
    size_t appliedAt = kNotApplied;
  };

  static void clipTo(cairo_t* cr, const RRect& outline) {
    cairo_new_path(cr);
    appendOutline(cr, outline);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_clip(cr);
  }

  static bool overlaps(const Clip& c, const Rect& px) {
    const Rect& r = c.outline.rect;
    return px.left < r.right && r.left < px.right && px.top < r.bottom && r.top < px.bottom;
  }

  // Whether pixels `px` reach past the clip's whole inner pixels or into a corner.
  static bool cuts(const Clip& c, const Rect& px) {
    if (px.left < c.inner.left || px.top < c.inner.top || px.right > c.inner.right ||
        px.bottom > c.inner.bottom) {
      // Wholly outside, Cairo's box clip already hides it.
      return overlaps(c, px);
    }
    const Rect& r = c.outline.rect;
    const BorderRadius& b = c.outline.radius;
    auto in = [&px](double l, double t, double rr, double bb) {
      return px.left < rr && l < px.right && px.top < bb && t < px.bottom;
    };
    return in(r.left, r.top, r.left + b.topLeft.x, r.top + b.topLeft.y) ||
           in(r.right - b.topRight.x, r.top, r.right, r.top + b.topRight.y) ||
           in(r.left, r.bottom - b.bottomLeft.y, r.left + b.bottomLeft.x, r.bottom) ||
           in(r.right - b.bottomRight.x, r.bottom - b.bottomRight.y, r.right, r.bottom);
  }

  std::vector<Clip> clips_;
};

}  // namespace toolkit
