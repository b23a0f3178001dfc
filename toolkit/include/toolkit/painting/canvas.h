// Drawing onto a Bitmap through Cairo. Callers paint in logical pixels; the canvas maps them to
// device pixels with its device pixel ratio.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "toolkit/painting/bitmap.h"
#include "toolkit/painting/color.h"
#include "toolkit/painting/geometry.h"
#include "toolkit/painting/image.h"
#include "toolkit/painting/matrix.h"
#include "toolkit/painting/paint.h"
#include "toolkit/painting/paragraph.h"
#include "toolkit/painting/path.h"
#include "toolkit/painting/shadow.h"

typedef struct _cairo cairo_t;

namespace toolkit {

// Main thread only. The target bitmap must outlive the canvas; pixels are final once the canvas
// is destroyed or flush() is called.
class Canvas {
 public:
  explicit Canvas(Bitmap& target, double devicePixelRatio = 1.0);
  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) noexcept;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  double devicePixelRatio() const;
  // The target's size in logical pixels.
  Size size() const;
  void flush();

  // State stack: transform and clip (and layers, see saveLayerAlpha). restore() with nothing
  // saved does nothing.
  void save();
  void restore();
  int saveCount() const;  // 1 when nothing is saved
  void restoreToCount(int count);
  // Like save(), but what is drawn until the matching restore() is composited at `opacity`
  // (0..1) as one group. bounds (logical) limits the layer's size where known.
  void saveLayerAlpha(double opacity, std::optional<Rect> bounds = std::nullopt);
  // Like save(), but what is drawn until the matching restore() does not show itself: restore()
  // paints `fill` through it, as much as its alpha at each pixel (only alpha is kept), within
  // `bounds` (logical), whose fractional edges fade it once. Inside bounds it draws what a layer
  // finished by a srcIn fill draws, without the per-pixel operator Cairo runs for srcIn under
  // a rounded or fractional clip.
  void saveLayerAsMask(const Rect& bounds, const Paint& fill);

  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double radians);
  void transform(const Matrix& m);
  // The current logical transform (without the device pixel ratio).
  Matrix totalMatrix() const;

  void clipRect(const Rect& r, bool antiAlias = true);
  void clipRRect(const RRect& rr, bool antiAlias = true);
  void clipPath(const Path& p, bool antiAlias = true);
  void clipOval(const Rect& bounds);
  // The clip in logical coordinates of the current transform (a bounding box).
  Rect localClipBounds() const;
  // True when nothing inside r could show (outside the clip); lets callers skip work.
  bool quickReject(const Rect& r) const;
  // True when r (logical) lands on whole device pixels under the current transform (an
  // axis-aligned scale and translation), so an opaque fill of it hides all that is under it.
  bool coversWholePixels(const Rect& r) const;

  // --- partial frames (device pixels) ---
  // Limits every later draw to the union of the rects (whole device pixels) without counting
  // as one of the tree's clips: inkBounds and treeClipBounds ignore it. Undone by the restore()
  // of the save() before it.
  void clipToDamage(std::span<const Rect> deviceRects);
  // The boxes of strokes drawn since clipToDamage that the damage cut (Cairo strokes a cut
  // path a little differently); ends the damage's bookkeeping.
  std::vector<Rect> takeCutStrokes();
  // The box that the draws since the last resetInk cover, within the tree's clips; empty when
  // nothing was drawn. A bound, not exact: a stroke or a shadow counts its whole reach.
  Rect inkBounds() const;
  void resetInk(const Rect& deviceRect = {});
  // The tree's clips (clipRect, clipRRect, clipPath, layer bounds) as one box.
  Rect treeClipBounds() const;

  // Replaces every pixel inside the clip with the colour (no blending).
  void clear(Color c);
  // Paints the whole clip with the paint.
  void drawPaint(const Paint& p);
  void drawRect(const Rect& r, const Paint& p);
  void drawRRect(const RRect& rr, const Paint& p);
  // The area between two rounded rectangles (borders and rings); inner is expected inside outer.
  void drawDRRect(const RRect& outer, const RRect& inner, const Paint& p);
  void drawCircle(Offset center, double radius, const Paint& p);
  void drawOval(const Rect& bounds, const Paint& p);
  // Always stroked, with the paint's width and cap.
  void drawLine(Offset a, Offset b, const Paint& p);
  void drawPath(const Path& path, const Paint& p);

  // A blurred shadow of the rounded rectangle (a circle is an RRect with circular radii of
  // half its side). Only the shadow is drawn, also under the box. Blurred masks are cached
  // by size, radii and blur, so equal cards cost one blur.
  void drawShadow(const RRect& rr, const BoxShadow& shadow);
  // The shadows of one box, in order. Blurred shadows of one colour (an elevation's key and
  // ambient light) are merged and drawn as nine patches cached by radii and blur, whatever the
  // box's size. With coveredByOpaqueBox the caller paints the box opaque over them right after,
  // so what it will hide is not drawn.
  void drawShadows(const RRect& rr, std::span<const BoxShadow> shadows,
                   bool coveredByOpaqueBox = false);

  // Draws the image's src rectangle (image pixels) into dst (logical pixels). A null image
  // draws nothing.
  void drawImageRect(const Image& image, const Rect& src, const Rect& dst,
                     FilterQuality quality = FilterQuality::low, double opacity = 1.0);
  // The whole image at its pixel size (in logical pixels) at topLeft.
  void drawImage(const Image& image, Offset topLeft, FilterQuality quality = FilterQuality::low,
                 double opacity = 1.0);

  // Paints a laid-out paragraph with its top-left corner at offset.
  void drawParagraph(const Paragraph& paragraph, Offset offset);

  // The underlying Cairo context for drawing the toolkit cannot express (e.g. SVG through
  // librsvg). Leave its state as found (save/restore around use).
  cairo_t* cairoContext();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Number of blurred shadow masks held by the shared cache (for benchmarks and tests).
size_t shadowMaskCacheSize();
// Number of nine-patch shadow templates held by the shared cache (for benchmarks and tests).
size_t shadowNinePatchCacheSize();

}  // namespace toolkit
