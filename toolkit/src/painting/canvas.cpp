#include "toolkit/painting/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cairo_util.h"
#include "gradient_tiles.h"
#include "image_impl.h"
#include "paragraph_impl.h"
#include "round_clips.h"
#include "rrect_geometry.h"
#include "scaled_images.h"
#include "shadow_mask.h"

namespace toolkit {

void appendPath(cairo_t* cr, const Path& path) {
  for (const Path::Command& c : path.commands()) {
    switch (c.verb) {
      case Path::Verb::move:
        cairo_move_to(cr, c.p[0], c.p[1]);
        break;
      case Path::Verb::line:
        cairo_line_to(cr, c.p[0], c.p[1]);
        break;
      case Path::Verb::cubic:
        cairo_curve_to(cr, c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
        break;
      case Path::Verb::arc:
        if (c.p[4] >= 0) {
          cairo_arc(cr, c.p[0], c.p[1], c.p[2], c.p[3], c.p[3] + c.p[4]);
        } else {
          cairo_arc_negative(cr, c.p[0], c.p[1], c.p[2], c.p[3], c.p[3] + c.p[4]);
        }
        break;
      case Path::Verb::close:
        cairo_close_path(cr);
        break;
    }
  }
}

namespace {

cairo_operator_t toCairo(BlendMode m) {
  switch (m) {
    case BlendMode::srcOver:
      return CAIRO_OPERATOR_OVER;
    case BlendMode::src:
      return CAIRO_OPERATOR_SOURCE;
    case BlendMode::clear:
      return CAIRO_OPERATOR_CLEAR;
    case BlendMode::srcIn:
      return CAIRO_OPERATOR_IN;
    case BlendMode::srcATop:
      return CAIRO_OPERATOR_ATOP;
    case BlendMode::dstIn:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::dstOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::screen:
      return CAIRO_OPERATOR_SCREEN;
  }
  return CAIRO_OPERATOR_OVER;
}

cairo_filter_t toCairo(FilterQuality q) {
  switch (q) {
    case FilterQuality::none:
      return CAIRO_FILTER_NEAREST;
    case FilterQuality::low:
      return CAIRO_FILTER_BILINEAR;
    case FilterQuality::medium:
    case FilterQuality::high:
      return CAIRO_FILTER_GOOD;  // box-filters when scaling down, unlike bilinear
  }
  return CAIRO_FILTER_BILINEAR;
}

// The current transform's scale: how many device pixels one logical pixel spans (on average).
double deviceScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double det = std::abs(m.xx * m.yy - m.xy * m.yx);
  return det > 0 ? std::sqrt(det) : 0;
}

void applyPaint(cairo_t* cr, const Paint& p) {
  cairo_set_operator(cr, toCairo(p.blendMode));
  cairo_set_antialias(cr, p.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  if (p.shader && !p.shader->stops.empty()) {
    const LinearGradient& g = *p.shader;
    cairo_pattern_t* pat = cairo_pattern_create_linear(g.from.dx, g.from.dy, g.to.dx, g.to.dy);
    double alpha = p.color.opacity();
    for (const GradientStop& s : g.stops) {
      cairo_pattern_add_color_stop_rgba(pat, std::clamp(s.offset, 0.0, 1.0), s.color.red() / 255.0,
                                        s.color.green() / 255.0, s.color.blue() / 255.0,
                                        s.color.opacity() * alpha);
    }
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
  } else {
    setSourceColor(cr, p.color);
  }
  if (p.style == PaintStyle::stroke) {
    double w = p.strokeWidth;
    if (w <= 0) {
      double s = deviceScale(cr);
      w = s > 0 ? 1.0 / s : 1.0;
    }
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, p.strokeCap == StrokeCap::round    ? CAIRO_LINE_CAP_ROUND
                           : p.strokeCap == StrokeCap::square ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, p.strokeJoin == StrokeJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : p.strokeJoin == StrokeJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
  }
}

// Fills the current path with the paint's gradient from a cached tile, where the transform is a
// plain scale and translation; `bounds` is what the path covers (user space). False when the
// caller must fill it directly.
bool fillFromGradientTile(cairo_t* cr, const Paint& p, const Rect& bounds) {
  if (!p.shader || p.shader->stops.empty() || p.style != PaintStyle::fill ||
      p.blendMode != BlendMode::srcOver) {
    return false;
  }
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
  auto dev = [&m](Offset o) { return Offset{m.xx * o.dx + m.x0, m.yy * o.dy + m.y0}; };
  LinearGradient g = *p.shader;
  g.from = dev(g.from);
  g.to = dev(g.to);
  const Offset tl = dev(bounds.topLeft()), br = dev({bounds.right, bounds.bottom});
  const GradientTile tile = gradientTile(g, p.color.opacity(), {tl.dx, tl.dy, br.dx, br.dy});
  if (!tile.surface) return false;
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_antialias(cr, p.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // The tile is placed in device pixels; the path already is in them.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, tile.surface, tile.x, tile.y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_matrix(cr, &m);
  cairo_fill(cr);
  return true;
}

void finish(cairo_t* cr, const Paint& p) {
  applyPaint(cr, p);
  if (p.style == PaintStyle::stroke) {
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

void rrectPath(cairo_t* cr, const RRect& rr) {
  if (rr.radius.isZero()) {
    cairo_rectangle(cr, rr.rect.left, rr.rect.top, rr.rect.width(), rr.rect.height());
    return;
  }
  CairoPathSink sink{cr};
  appendRRect(sink, rr);
}

// Spread grows rounded corners with the box, as CSS does; square corners stay square.
Radius grow(Radius r, double by) {
  if (r.isZero()) return {};
  return {std::max(0.0, r.x + by), std::max(0.0, r.y + by)};
}

}  // namespace

struct Canvas::Impl {
  Bitmap* target = nullptr;
  double dpr = 1;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  struct Saved {
    bool layer = false;
    double opacity = 1;
    Rect treeClip{};
    std::optional<Paint> maskFill{};  // a layer that restore() paints this through
    Rect maskBounds{};                // where maskFill may show
  };
  std::vector<Saved> stack;
  // The clip of the tree's own clips (device pixels, a bounding box), without the damage clip:
  // what a painted object covers is measured against it, so that a later frame can repaint the
  // whole of it.
  Rect treeClip{};
  // What the draws since the last resetInk cover (device pixels, within treeClip).
  Rect ink = kNoInk;
  static constexpr Rect kNoInk{0, 0, 0, 0};

  void noteInkDevice(const Rect& device) {
    const Rect r = device.intersect(treeClip);
    if (r.isEmpty()) return;
    ink = ink.isEmpty() ? r : ink.expandToInclude(r);
  }
  void noteInk(const Rect& userBounds) { noteInkDevice(deviceBounds(userBounds)); }
  // Cairo strokes only the parts of a path near the clip, which moves an edge pixel by a step
  // or two: a stroke cut by the damage is repainted whole by the frame's next pass.
  std::vector<Rect> damage;
  std::vector<Rect> cutStrokes;
  void noteStroke(const Rect& userBounds) {
    if (damage.empty()) return;
    const Rect r = deviceBounds(userBounds).intersect(treeClip);
    if (r.isEmpty()) return;
    bool touches = false;
    for (const Rect& d : damage) {
      if (d.left <= r.left && d.top <= r.top && d.right >= r.right && d.bottom >= r.bottom) return;
      touches = touches || d.overlaps(r);
    }
    if (touches) cutStrokes.push_back(r);
  }
  void narrowTreeClip(const Rect& userBounds) {
    treeClip = treeClip.intersect(deviceBounds(userBounds));
    if (treeClip.isEmpty()) treeClip = kNoInk;
  }
  RoundClips round;
  bool inDraw = false;  // a draw's clips are in place; draws it makes of its own add none

  // The box, in device pixels, that `r` (current user space) covers.
  Rect deviceBounds(const Rect& r) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double xs[] = {r.left, r.right}, ys[] = {r.top, r.bottom};
    Rect out{kHuge, kHuge, -kHuge, -kHuge};
    for (double x : xs) {
      for (double y : ys) {
        const double dx = m.xx * x + m.xy * y + m.x0, dy = m.yx * x + m.yy * y + m.y0;
        out = {std::min(out.left, dx), std::min(out.top, dy), std::max(out.right, dx),
               std::max(out.bottom, dy)};
      }
    }
    return out;
  }
  static constexpr double kHuge = 1e9;

  ~Impl() {
    if (cr) cairo_destroy(cr);
    if (surface) {
      cairo_surface_flush(surface);
      cairo_surface_destroy(surface);
    }
  }
};

namespace {

// One draw over `bounds` (user space): the rounded clips it reaches go into Cairo's clip for it
// alone. Draws the canvas makes for it (a shadow's plain box) add none of their own.
class DrawScope {
 public:
  // With `anywhere`, every rounded clip the draw overlaps is applied, not only those whose
  // corners or edge pixels it reaches (text, see round_clips.h).
  DrawScope(Canvas::Impl& impl, const Rect& bounds, bool anywhere = false) : impl_(impl) {
    if (!impl.inDraw) impl.noteInk(bounds);
    if (impl.inDraw || impl.round.empty()) return;
    active_ = true;
    impl.inDraw = true;
    cairo_save(impl.cr);
    impl.round.clipForDraw(impl.cr, impl.deviceBounds(bounds), anywhere);
  }
  // A draw over the whole clip.
  explicit DrawScope(Canvas::Impl& impl)
      : DrawScope(impl, Rect{-Canvas::Impl::kHuge, -Canvas::Impl::kHuge, Canvas::Impl::kHuge,
                             Canvas::Impl::kHuge}) {}
  ~DrawScope() {
    if (!active_) return;
    cairo_restore(impl_.cr);
    impl_.inDraw = false;
  }
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;

 private:
  Canvas::Impl& impl_;
  bool active_ = false;
};

// How far past its geometry a paint may cover: a stroke's half width (and its miter joins).
Rect painted(const Rect& r, const Paint& p) {
  if (p.style != PaintStyle::stroke) return r;
  return r.inflate(std::max(p.strokeWidth, 1.0) * 5 + 1);
}

}  // namespace

Canvas::Canvas(Bitmap& target, double devicePixelRatio) : impl_(std::make_unique<Impl>()) {
  if (!(devicePixelRatio > 0) || !std::isfinite(devicePixelRatio)) {
    throw std::invalid_argument("Canvas: device pixel ratio must be positive");
  }
  impl_->target = &target;
  impl_->dpr = devicePixelRatio;
  impl_->surface = cairo_image_surface_create_for_data(
      target.data(), CAIRO_FORMAT_ARGB32, target.width(), target.height(), target.stride());
  impl_->cr = cairo_create(impl_->surface);
  cairo_scale(impl_->cr, devicePixelRatio, devicePixelRatio);
  impl_->treeClip = Rect::fromLTWH(0, 0, target.width(), target.height());
}

Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&& o) noexcept {
  if (this != &o) {
    if (impl_) restoreToCount(1);
    impl_ = std::move(o.impl_);
  }
  return *this;
}
Canvas::~Canvas() {
  if (impl_) restoreToCount(1);  // composite any layer left open so its drawing is not lost
}

double Canvas::devicePixelRatio() const {
  return impl_->dpr;
}

Size Canvas::size() const {
  return {impl_->target->width() / impl_->dpr, impl_->target->height() / impl_->dpr};
}

void Canvas::flush() {
  cairo_surface_flush(impl_->surface);
}

void Canvas::save() {
  cairo_save(impl_->cr);
  impl_->stack.push_back({.treeClip = impl_->treeClip});
}

void Canvas::saveLayerAlpha(double opacity, std::optional<Rect> bounds) {
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  impl_->stack.push_back({true, std::clamp(opacity, 0.0, 1.0), impl_->treeClip});
  if (bounds) {
    // Clipping first keeps the group surface as small as the layer's content.
    cairo_rectangle(cr, bounds->left, bounds->top, bounds->width(), bounds->height());
    cairo_clip(cr);
    impl_->narrowTreeClip(*bounds);
  }
  cairo_push_group(cr);
}

void Canvas::saveLayerAsMask(const Rect& bounds, const Paint& fill) {
  cairo_t* cr = impl_->cr;
  cairo_save(cr);
  impl_->stack.push_back(
      {.layer = true, .treeClip = impl_->treeClip, .maskFill = fill, .maskBounds = bounds});
  // The group is kept to whole device pixels around bounds: a clip on bounds' fractional edges
  // here would fade the edge pixels once in the group and again when restore() clips the fill.
  const Rect device = impl_->deviceBounds(bounds);
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  cairo_identity_matrix(cr);
  const double left = std::floor(device.left), top = std::floor(device.top);
  cairo_rectangle(cr, left, top, std::ceil(device.right) - left, std::ceil(device.bottom) - top);
  cairo_clip(cr);
  cairo_set_matrix(cr, &ctm);
  impl_->narrowTreeClip(bounds);
  cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
}

void Canvas::restore() {
  if (impl_->stack.empty()) return;
  Impl::Saved s = impl_->stack.back();
  impl_->stack.pop_back();
  impl_->treeClip = s.treeClip;
  cairo_t* cr = impl_->cr;
  impl_->round.restoredTo(impl_->stack.size());
  if (s.maskFill) {
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    cairo_rectangle(cr, s.maskBounds.left, s.maskBounds.top, s.maskBounds.width(),
                    s.maskBounds.height());
    cairo_clip(cr);
    impl_->round.clipForDraw(cr, Rect{-Impl::kHuge, -Impl::kHuge, Impl::kHuge, Impl::kHuge});
    applyPaint(cr, *s.maskFill);
    cairo_mask(cr, coverage);
    cairo_pattern_destroy(coverage);
  } else if (s.layer) {
    cairo_pop_group_to_source(cr);
    // The layer goes through the rounded clips around it, as every draw does.
    impl_->round.clipForDraw(cr, Rect{-Impl::kHuge, -Impl::kHuge, Impl::kHuge, Impl::kHuge});
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(cr, s.opacity);
  }
  cairo_restore(cr);
}

int Canvas::saveCount() const {
  return int(impl_->stack.size()) + 1;
}

void Canvas::restoreToCount(int count) {
  while (saveCount() > std::max(1, count))
    restore();
}

void Canvas::translate(double dx, double dy) {
  cairo_translate(impl_->cr, dx, dy);
}
void Canvas::scale(double sx, double sy) {
  cairo_scale(impl_->cr, sx, sy);
}
void Canvas::rotate(double radians) {
  cairo_rotate(impl_->cr, radians);
}

void Canvas::transform(const Matrix& m) {
  cairo_matrix_t cm{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  cairo_transform(impl_->cr, &cm);
}

Matrix Canvas::totalMatrix() const {
  cairo_matrix_t m;
  cairo_get_matrix(impl_->cr, &m);
  double inv = 1.0 / impl_->dpr;
  return Matrix{m.xx * inv, m.yx * inv, m.xy * inv, m.yy * inv, m.x0 * inv, m.y0 * inv};
}

void Canvas::clipRect(const Rect& r, bool antiAlias) {
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  impl_->narrowTreeClip(r);
}

void Canvas::clipRRect(const RRect& rr, bool antiAlias) {
  cairo_t* cr = impl_->cr;
  impl_->narrowTreeClip(rr.rect);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (antiAlias && !rr.radius.isZero() && !rr.rect.isEmpty() && m.xy == 0 && m.yx == 0 &&
      m.xx > 0 && m.yy > 0) {
    // Cairo clips to the whole device pixels around it; the outline cuts only the draws that
    // reach past them (see round_clips.h).
    const BorderRadius f = fittedRadii(rr);
    auto scaled = [&m](Radius r) { return Radius{r.x * m.xx, r.y * m.yy}; };
    const Rect& r = rr.rect;
    const RRect device{
        {m.xx * r.left + m.x0, m.yy * r.top + m.y0, m.xx * r.right + m.x0, m.yy * r.bottom + m.y0},
        {scaled(f.topLeft), scaled(f.topRight), scaled(f.bottomLeft), scaled(f.bottomRight)}};
    const double l = std::floor(device.rect.left), t = std::floor(device.rect.top);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, l, t, std::ceil(device.rect.right) - l, std::ceil(device.rect.bottom) - t);
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
    impl_->round.add(device, impl_->stack.size());
    return;
  }
  cairo_new_path(cr);
  rrectPath(cr, rr);
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
}

void Canvas::clipPath(const Path& p, bool antiAlias) {
  cairo_t* cr = impl_->cr;
  impl_->narrowTreeClip(p.bounds());
  cairo_new_path(cr);
  appendPath(cr, p);
  cairo_set_fill_rule(
      cr, p.fillType == PathFillType::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void Canvas::clipOval(const Rect& b) {
  clipRRect(RRect{b, BorderRadius::all({b.width() / 2, b.height() / 2})});
}

Rect Canvas::localClipBounds() const {
  double x1, y1, x2, y2;
  cairo_clip_extents(impl_->cr, &x1, &y1, &x2, &y2);
  return {x1, y1, x2, y2};
}

bool Canvas::quickReject(const Rect& r) const {
  if (r.isEmpty()) return true;
  return !localClipBounds().overlaps(r);
}

bool Canvas::coversWholePixels(const Rect& r) const {
  cairo_matrix_t m;
  cairo_get_matrix(impl_->cr, &m);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return false;
  auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
  return whole(m.xx * r.left + m.x0) && whole(m.xx * r.right + m.x0) &&
         whole(m.yy * r.top + m.y0) && whole(m.yy * r.bottom + m.y0);
}

void Canvas::clipToDamage(std::span<const Rect> deviceRects) {
  cairo_t* cr = impl_->cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  for (const Rect& r : deviceRects) {
    if (!r.isEmpty()) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  }
  // Whole-pixel rectangles make a region clip: draws are cut exactly at the pixel edges, so a
  // pixel inside is what a whole-window paint gives.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
  impl_->damage.assign(deviceRects.begin(), deviceRects.end());
  if (impl_->damage.empty()) impl_->damage.push_back(Impl::kNoInk);
}

std::vector<Rect> Canvas::takeCutStrokes() {
  impl_->damage.clear();
  return std::exchange(impl_->cutStrokes, {});
}

Rect Canvas::inkBounds() const {
  return impl_->ink;
}

void Canvas::resetInk(const Rect& deviceRect) {
  impl_->ink = deviceRect.isEmpty() ? Impl::kNoInk : deviceRect;
}

Rect Canvas::treeClipBounds() const {
  return impl_->treeClip;
}

void Canvas::clear(Color c) {
  DrawScope scope(*impl_);
  cairo_t* cr = impl_->cr;
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  setSourceColor(cr, c);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void Canvas::drawPaint(const Paint& p) {
  DrawScope scope(*impl_);
  applyPaint(impl_->cr, p);
  cairo_paint(impl_->cr);
}

void Canvas::drawRect(const Rect& r, const Paint& p) {
  if (p.style == PaintStyle::stroke) impl_->noteStroke(painted(r, p));
  DrawScope scope(*impl_, painted(r, p));
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  if (!fillFromGradientTile(cr, p, r)) finish(cr, p);
}

void Canvas::drawRRect(const RRect& rr, const Paint& p) {
  if (p.style == PaintStyle::stroke) impl_->noteStroke(painted(rr.rect, p));
  DrawScope scope(*impl_, painted(rr.rect, p));
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  rrectPath(cr, rr);
  if (!fillFromGradientTile(cr, p, rr.rect)) finish(cr, p);
}

void Canvas::drawDRRect(const RRect& outer, const RRect& inner, const Paint& p) {
  if (p.style == PaintStyle::stroke) impl_->noteStroke(painted(outer.rect, p));
  DrawScope scope(*impl_, painted(outer.rect, p));
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  rrectPath(cr, outer);
  rrectPath(cr, inner);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  finish(cr, p);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void Canvas::drawCircle(Offset c, double radius, const Paint& p) {
  const double r = std::max(0.0, radius);
  if (p.style == PaintStyle::stroke)
    impl_->noteStroke(painted({c.dx - r, c.dy - r, c.dx + r, c.dy + r}, p));
  DrawScope scope(*impl_, painted({c.dx - r, c.dy - r, c.dx + r, c.dy + r}, p));
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  cairo_arc(cr, c.dx, c.dy, std::max(0.0, radius), 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
  finish(cr, p);
}

void Canvas::drawOval(const Rect& b, const Paint& p) {
  drawRRect(RRect{b, BorderRadius::all({b.width() / 2, b.height() / 2})}, p);
}

void Canvas::drawLine(Offset a, Offset b, const Paint& p) {
  Paint stroke = p;
  stroke.style = PaintStyle::stroke;
  const Rect reach = painted(
      {std::min(a.dx, b.dx), std::min(a.dy, b.dy), std::max(a.dx, b.dx), std::max(a.dy, b.dy)},
      stroke);
  impl_->noteStroke(reach);
  DrawScope scope(*impl_, reach);
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  cairo_move_to(cr, a.dx, a.dy);
  cairo_line_to(cr, b.dx, b.dy);
  applyPaint(cr, stroke);
  cairo_stroke(cr);
}

void Canvas::drawPath(const Path& path, const Paint& p) {
  if (p.style == PaintStyle::stroke) impl_->noteStroke(painted(path.bounds(), p));
  DrawScope scope(*impl_, painted(path.bounds(), p));
  cairo_t* cr = impl_->cr;
  cairo_new_path(cr);
  appendPath(cr, path);
  cairo_set_fill_rule(cr, path.fillType == PathFillType::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                 : CAIRO_FILL_RULE_WINDING);
  finish(cr, p);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

namespace {

// One shadow through a blurred mask of the whole (grown, moved) box, cached by size: the path for
// transformed canvases and for boxes too small for the nine-patch.
void drawMaskedShadow(Canvas& canvas, cairo_t* cr, const RRect& rr, const BoxShadow& shadow) {
  if (shadow.color.alpha() == 0) return;
  double sp = shadow.spreadRadius;
  RRect box{rr.rect.inflate(sp).shift(shadow.offset),
            BorderRadius{grow(rr.radius.topLeft, sp), grow(rr.radius.topRight, sp),
                         grow(rr.radius.bottomLeft, sp), grow(rr.radius.bottomRight, sp)}};
  if (box.rect.isEmpty()) return;
  double sigma = shadow.blurSigma();
  if (sigma <= 0) {
    canvas.drawRRect(box, Paint{.color = shadow.color});
    return;
  }
  // Skip shadows wholly outside the clip before paying for a mask.
  if (canvas.quickReject(box.rect.inflate(3 * sigma))) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  bool axisAligned = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
  // The mask is rendered at device resolution (in the box's own axes) so it is as sharp as a
  // direct rendering, and looked up by size so equal boxes share it.
  double sx = axisAligned ? m.xx : deviceScale(cr), sy = axisAligned ? m.yy : sx;
  if (!(sx > 0) || !(sy > 0)) return;
  BorderRadius fitted = fittedRadii(box);
  auto scaled = [sx, sy](Radius r) { return Radius{r.x * sx, r.y * sy}; };
  ShadowMask mask =
      blurredRRectMask({box.rect.width() * sx, box.rect.height() * sy},
                       BorderRadius{scaled(fitted.topLeft), scaled(fitted.topRight),
                                    scaled(fitted.bottomLeft), scaled(fitted.bottomRight)},
                       sigma * std::sqrt(sx * sy));
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  setSourceColor(cr, shadow.color);
  if (axisAligned) {
    // Placed on whole device pixels: a fractional offset would send pixman down its filtered
    // path, several times slower, for a difference nobody can see in a blur.
    double dx = std::round(m.xx * box.rect.left + m.x0),
           dy = std::round(m.yy * box.rect.top + m.y0);
    cairo_identity_matrix(cr);
    double ox = dx - mask.pad, oy = dy - mask.pad;
    double mw = cairo_image_surface_get_width(mask.surface);
    double mh = cairo_image_surface_get_height(mask.surface);
    // Deep inside, the blurred mask is solid: fill that part plainly (a much faster pixman path)
    // and use the mask only on the blurred bands around it.
    int reach = mask.reach;
    double il = std::ceil(reach + std::max(fitted.topLeft.x, fitted.bottomLeft.x) * sx);
    double ir = std::ceil(reach + std::max(fitted.topRight.x, fitted.bottomRight.x) * sx);
    double it = std::ceil(reach + std::max(fitted.topLeft.y, fitted.topRight.y) * sy);
    double ib = std::ceil(reach + std::max(fitted.bottomLeft.y, fitted.bottomRight.y) * sy);
    Rect inner{ox + mask.pad + il, oy + mask.pad + it, ox + mw - mask.pad - ir,
               oy + mh - mask.pad - ib};
    if (inner.width() < 16 || inner.height() < 16) {
      cairo_mask_surface(cr, mask.surface, ox, oy);
    } else {
      Rect bands[] = {{ox, oy, ox + mw, inner.top},
                      {ox, inner.bottom, ox + mw, oy + mh},
                      {ox, inner.top, inner.left, inner.bottom},
                      {inner.right, inner.top, ox + mw, inner.bottom}};
      for (const Rect& b : bands) {
        cairo_save(cr);
        cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
        cairo_clip(cr);
        cairo_mask_surface(cr, mask.surface, ox, oy);
        cairo_restore(cr);
      }
      cairo_new_path(cr);
      cairo_rectangle(cr, inner.left, inner.top, inner.width(), inner.height());
      cairo_fill(cr);
    }
  } else {
    cairo_translate(cr, box.rect.left, box.rect.top);
    cairo_scale(cr, 1 / sx, 1 / sy);
    cairo_mask_surface(cr, mask.surface, -mask.pad, -mask.pad);
  }
  cairo_restore(cr);
}

// Radii as drawn: a zero radius on either axis is a square corner.
BorderRadius normalized(const BorderRadius& b) {
  auto n = [](Radius r) { return r.isZero() ? Radius{} : r; };
  return {n(b.topLeft), n(b.topRight), n(b.bottomLeft), n(b.bottomRight)};
}

struct IRect {
  int l, t, r, b;
  bool empty() const { return r <= l || b <= t; }
};

// Adds to the path the parts of d outside c (c may be empty).
void addRectMinus(cairo_t* cr, IRect d, IRect c) {
  auto add = [cr](IRect x) {
    if (!x.empty()) cairo_rectangle(cr, x.l, x.t, x.r - x.l, x.b - x.t);
  };
  if (c.empty() || c.l >= d.r || c.r <= d.l || c.t >= d.b || c.b <= d.t) {
    add(d);
    return;
  }
  add({d.l, d.t, d.r, std::min(d.b, c.t)});
  add({d.l, std::max(d.t, c.b), d.r, d.b});
  const int t = std::max(d.t, c.t), b = std::min(d.b, c.b);
  add({d.l, t, std::min(d.r, c.l), b});
  add({std::max(d.l, c.r), t, d.r, b});
}

// Same-coloured blurred shadows of one box, merged and drawn as nine patches on whole device
// pixels. Returns false when this box cannot take that path (transformed canvas, radii squeezed
// by a small box, box smaller than the patches); the caller then draws each shadow by mask.
bool drawNinePatchShadows(Canvas& canvas, cairo_t* cr, const RRect& rr,
                          std::span<const BoxShadow> group, bool coveredByBox) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || std::abs(m.xx - m.yy) > 1e-9) return false;
  const double s = m.xx;
  std::vector<ShadowLayer> layers;
  Rect extent{};
  Color color = colors::black;
  for (const BoxShadow& sh : group) {
    if (sh.color.alpha() == 0) continue;
    const double sp = sh.spreadRadius;
    const BorderRadius grown{grow(rr.radius.topLeft, sp), grow(rr.radius.topRight, sp),
                             grow(rr.radius.bottomLeft, sp), grow(rr.radius.bottomRight, sp)};
    const RRect box{rr.rect.inflate(sp).shift(sh.offset), grown};
    if (box.rect.isEmpty()) return false;
    const BorderRadius radii = normalized(grown);
    if (!(fittedRadii(box) == radii)) return false;
    auto scaled = [s](Radius r) { return Radius{r.x * s, r.y * s}; };
    layers.push_back({sh.offset.dx * s,
                      sh.offset.dy * s,
                      sp * s,
                      sh.blurSigma() * s,
                      sh.color.alpha(),
                      {scaled(radii.topLeft), scaled(radii.topRight), scaled(radii.bottomLeft),
                       scaled(radii.bottomRight)}});
    const Rect reach = box.rect.inflate(3 * sh.blurSigma());
    extent = layers.size() == 1 ? reach : extent.expandToInclude(reach);
    color = sh.color;
  }
  if (layers.empty()) return true;
  if (canvas.quickReject(extent)) return true;
  const int x = int(std::lround(s * rr.rect.left + m.x0)),
            y = int(std::lround(s * rr.rect.top + m.y0));
  const int w = int(std::lround(s * rr.rect.right + m.x0)) - x,
            h = int(std::lround(s * rr.rect.bottom + m.y0)) - y;
  const int minSide = ninePatchMinSide(layers);
  if (w < minSide || h < minSide) return false;
  const ShadowNinePatch& p = shadowNinePatch(layers, color, std::max(w, h));
  const int pad = p.pad, k = p.k,
            far = pad + k + 1;  // far: the tile's first column past the middle

  // What an opaque box painted next hides: its rect less the corners' curves and the
  // antialiased edge pixel.
  IRect covered{0, 0, 0, 0};
  if (coveredByBox) {
    const BorderRadius r = fittedRadii(rr);
    const double radius =
        std::max({r.topLeft.x, r.topLeft.y, r.topRight.x, r.topRight.y, r.bottomLeft.x,
                  r.bottomLeft.y, r.bottomRight.x, r.bottomRight.y});
    const int inset = int(std::ceil(radius * s * (1 - std::numbers::sqrt2 / 2))) + 1;
    covered = {x + inset, y + inset, x + w - inset, y + h - inset};
  }

  struct Part {
    int from, to;  // device pixels
    int origin;    // where the tile's (or strip's) 0 lands
    bool middle;
  };
  const Part cols[] = {{x - pad, x + k, x - pad, false},
                       {x + k, x + w - k, x + k, true},
                       {x + w - k, x + w + pad, x + w - k - far, false}};
  const Part rows[] = {{y - pad, y + k, y - pad, false},
                       {y + k, y + h - k, y + k, true},
                       {y + h - k, y + h + pad, y + h - k - far, false}};
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const Part& row : rows) {
    for (const Part& col : cols) {
      cairo_new_path(cr);
      addRectMinus(cr, {col.from, row.from, col.to, row.to}, covered);
      if (col.middle && row.middle) {
        // The solid inside: one colour, the centre pixel's.
        const unsigned char* c = cairo_image_surface_get_data(p.tile) +
                                 size_t(pad + k) * cairo_image_surface_get_stride(p.tile) +
                                 size_t(pad + k) * 4;
        uint32_t px;
        std::memcpy(&px, c, 4);
        const double a = (px >> 24) / 255.0;
        if (a <= 0) continue;
        setSourceColor(cr, color.withAlpha(int(px >> 24)));
      } else {
        cairo_surface_t* src = col.middle ? p.hstrip : row.middle ? p.vstrip : p.tile;
        cairo_set_source_surface(cr, src, col.origin, row.origin);
      }
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
  return true;
}

}  // namespace

void Canvas::drawShadow(const RRect& rr, const BoxShadow& shadow) {
  drawShadows(rr, std::span<const BoxShadow>(&shadow, 1), false);
}

void Canvas::drawShadows(const RRect& rr, std::span<const BoxShadow> shadows,
                         bool coveredByOpaqueBox) {
  Rect reach = rr.rect;
  for (const BoxShadow& sh : shadows) {
    reach = reach.expandToInclude(
        rr.rect.inflate(sh.spreadRadius).shift(sh.offset).inflate(3 * sh.blurSigma() + 1));
  }
  // A box blur's reach rounds up past three sigmas, and patches land on whole pixels.
  if (!impl_->inDraw) impl_->noteInk(reach.inflate(2));
  DrawScope scope(*impl_, reach);
  cairo_t* cr = impl_->cr;
  size_t i = 0;
  while (i < shadows.size()) {
    const BoxShadow& first = shadows[i];
    if (first.color.alpha() == 0 || first.blurSigma() <= 0) {
      drawMaskedShadow(*this, cr, rr, first);
      ++i;
      continue;
    }
    // Blurred shadows of one colour next to each other merge into one patch; the order of
    // same-coloured layers does not change the result.
    size_t j = i + 1;
    auto rgb = [](Color c) { return c.value & 0xFFFFFFu; };
    while (j < shadows.size() && shadows[j].blurSigma() > 0 &&
           (shadows[j].color.alpha() == 0 || rgb(shadows[j].color) == rgb(first.color)))
      ++j;
    const std::span<const BoxShadow> group = shadows.subspan(i, j - i);
    if (!drawNinePatchShadows(*this, cr, rr, group, coveredByOpaqueBox)) {
      for (const BoxShadow& sh : group)
        drawMaskedShadow(*this, cr, rr, sh);
    }
    i = j;
  }
}

void Canvas::drawImageRect(const Image& image, const Rect& src, const Rect& dst,
                           FilterQuality quality, double opacity) {
  if (image.isNull() || src.isEmpty() || dst.isEmpty() || opacity <= 0) return;
  cairo_t* cr = impl_->cr;
  // A whole-pixel copy may land up to half a pixel off dst.
  impl_->noteInkDevice(impl_->deviceBounds(dst).inflate(1));
  cairo_save(cr);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  Rect target = dst;
  cairo_filter_t filter = toCairo(quality);
  ScaledImage scaled;
  if (m.xy == 0 && m.yx == 0 && std::abs(dst.width() * m.xx - src.width()) < 1e-3 &&
      std::abs(dst.height() * m.yy - src.height()) < 1e-3 && src.left == std::floor(src.left) &&
      src.top == std::floor(src.top)) {
    // Pixel for pixel (a thumbnail decoded at its display size): land on whole device pixels so
    // the copy is exact and takes pixman's plain blit instead of filtering every pixel.
    cairo_identity_matrix(cr);
    target = Rect::fromLTWH(std::round(m.xx * dst.left + m.x0), std::round(m.yy * dst.top + m.y0),
                            src.width(), src.height());
    filter = CAIRO_FILTER_NEAREST;
  } else if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0) {
    // Scaled (a photo at a size it was not decoded at): drawn as the last frame drew it, the
    // pixels are copied from the cache instead of filtered again.
    const Rect device{m.xx * dst.left + m.x0, m.yy * dst.top + m.y0, m.xx * dst.right + m.x0,
                      m.yy * dst.bottom + m.y0};
    scaled = scaledImage(image.impl_, src, device, filter);
    if (scaled.surface) {
      cairo_identity_matrix(cr);
      target = device;
    }
  }
  cairo_new_path(cr);
  cairo_rectangle(cr, target.left, target.top, target.width(), target.height());
  cairo_clip(cr);
  // One rounded clip reaching into the image (a photo in a card's top corners): the image is
  // filled as its outline, with no coverage mask to composite through.
  const RRect* outline = nullptr;
  if (!impl_->inDraw) {
    const Rect device = impl_->deviceBounds(target);
    const int cutting =
        impl_->round.forEachCutting(device, [&outline](const RRect& o) { outline = &o; });
    if (cutting > 1 || (cutting == 1 && opacity < 1)) {
      impl_->round.clipForDraw(cr, device);
      outline = nullptr;
    }
  }
  if (scaled.surface) {
    cairo_set_source_surface(cr, scaled.surface, scaled.x, scaled.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  } else {
    cairo_translate(cr, target.left, target.top);
    cairo_scale(cr, target.width() / src.width(), target.height() / src.height());
    cairo_set_source_surface(cr, image.impl_->surface, -src.left, -src.top);
    cairo_pattern_t* pat = cairo_get_source(cr);
    cairo_pattern_set_filter(pat, filter);
    // Edge pixels repeat instead of fading to transparent when the sample reaches past src.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (outline) {
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    RoundClips::appendOutline(cr, *outline);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_fill(cr);
  } else if (opacity >= 1) {
    cairo_paint(cr);
  } else {
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

void Canvas::drawImage(const Image& image, Offset topLeft, FilterQuality quality, double opacity) {
  if (image.isNull()) return;
  Rect src = Rect::fromLTWH(0, 0, image.width(), image.height());
  drawImageRect(image, src, src.shift(topLeft), quality, opacity);
}

void Canvas::drawParagraph(const Paragraph& paragraph, Offset offset) {
  DrawScope scope(*impl_, paragraphInkBounds(paragraph, offset), /*anywhere=*/true);
  cairo_set_operator(impl_->cr, CAIRO_OPERATOR_OVER);
  paintParagraph(impl_->cr, paragraph, offset);
}

cairo_t* Canvas::cairoContext() {
  // What is drawn here the canvas cannot see: every rounded clip must be Cairo's own.
  impl_->round.applyAll(impl_->cr, impl_->stack.size());
  impl_->noteInkDevice(impl_->treeClip);
  return impl_->cr;
}

size_t shadowMaskCacheSize() {
  return shadowMaskCount();
}

size_t shadowNinePatchCacheSize() {
  return shadowNinePatchCount();
}

}  // namespace toolkit
