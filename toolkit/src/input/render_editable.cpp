/*
 * Lays out and paints one editable paragraph from an EditableConfig. setConfig compares the new
 * config with the current one, drops the cached paragraph when text, style, alignment or maxLines
 * change, and requests either layout or only a repaint. Layout shapes the paragraph, unwrapped for
 * a single line or an unbounded width. It then sizes the box between minLines and maxLines of line
 * height and scrolls so the caret at the selection extent stays inside. Hit-testing, vertical
 * caret motion, visual lines and caret rectangles all read the same cached paragraph and scroll
 * offset, so they reflect the last layout. While the box lives, the shared EditableHandle points
 * back at it.
 */
#include "render_editable.h"

#include <algorithm>
#include <cmath>

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"

namespace toolkit::input_detail {

RenderEditable::RenderEditable(std::shared_ptr<EditableHandle> handle)
    : handle_(std::move(handle)) {
  // Registers this box so the editing state can query it through the shared handle.
  handle_->box = this;
}

RenderEditable::~RenderEditable() {
  // Clears the pointer only while it still names this box, so a box that has since taken the same
  // handle stays reachable.
  if (handle_->box == this) handle_->box = nullptr;
}

void RenderEditable::setConfig(EditableConfig config) {
  // An equal config schedules no work, so rebuilding with unchanged state costs nothing here.
  if (config == config_) return;
  // Colours, focus, caret blink and the composing range only affect painting; each field listed
  // here can change the size or the scroll position.
  const bool layoutChanged = config.text != config_.text || config.style != config_.style ||
                             config.align != config_.align || config.minLines != config_.minLines ||
                             config.maxLines != config_.maxLines ||
                             config.selection != config_.selection ||
                             config.cursorWidth != config_.cursorWidth;
  // These fields reset the cached paragraph so it is rebuilt on next use; a change to minLines,
  // selection or cursorWidth keeps the shaped paragraph.
  if (config.text != config_.text || config.style != config_.style ||
      config.align != config_.align || config.maxLines != config_.maxLines) {
    paragraph_.reset();
  }
  config_ = std::move(config);
  // The selection moves the scroll position, which layout decides.
  if (layoutChanged) {
    markNeedsLayout();
  } else {
    markNeedsPaint();
  }
}

// Built lazily into a mutable member so const queries can shape it; it never truncates or adds an
// ellipsis, because clipping and scrolling handle overflow.
Paragraph& RenderEditable::paragraph() const {
  if (!paragraph_) {
    ParagraphStyle ps;
    ps.style = config_.style;
    ps.align = config_.align;
    ps.maxLines = 0;
    ps.ellipsis = false;
    paragraph_.emplace(config_.text, ps);
  }
  return *paragraph_;
}

// Measures the caret of an empty paragraph in the current style, so the line height does not
// depend on the text; it is at least 1.
double RenderEditable::lineHeight() const {
  ParagraphStyle ps;
  ps.style = config_.style;
  Paragraph empty(std::string(), ps);
  return std::max(1.0, empty.caretRect(0).height());
}

// Example: line height 20, minLines 2, maxLines 4 and content 100 give max(100, 40) = 100, then
// min(100, 80) = 80. A maxLines of 0 sets no upper bound, and a maxLines below minLines is raised
// to minLines.
double RenderEditable::heightFor(double contentHeight) const {
  const double lh = lineHeight();
  double h = std::max(contentHeight, lh * std::max(1, config_.minLines));
  if (config_.maxLines > 0) h = std::min(h, lh * std::max(config_.maxLines, config_.minLines));
  return h;
}

void RenderEditable::performLayout() {
  const BoxConstraints c = constraints();
  Paragraph& p = paragraph();
  // Multi-line text wraps to the width less the cursor width, leaving room for a caret after the
  // last glyph of a line.
  if (singleLine() || !c.hasBoundedWidth()) {
    p.layout(kInfinity);
  } else {
    p.layout(std::max(0.0, c.maxWidth - config_.cursorWidth));
  }
  // With an unbounded width the box shrinks to the longest line plus the caret.
  const double width = c.hasBoundedWidth() ? c.maxWidth : p.longestLine() + config_.cursorWidth;
  size_ = {c.constrainWidth(width), c.constrainHeight(heightFor(p.height()))};
  // Must follow sizing, since the visible range depends on size_.
  keepCaretVisible();
}

void RenderEditable::keepCaretVisible() {
  Paragraph& p = paragraph();
  const Rect caret = p.caretRect(config_.selection.extent);
  if (singleLine()) {
    // Example: width 100 and cursorWidth 2 give visible 98; a caret at 150 with scroll 0 moves x
    // to 52, and a caret left of the view scrolls to its own left edge. The clamp keeps x in [0,
    // longestLine - visible].
    const double visible = size_.width - config_.cursorWidth;
    const double maxScroll = std::max(0.0, p.longestLine() - visible);
    double x = scroll_.dx;
    if (caret.left - x > visible) x = caret.left - visible;
    if (caret.left - x < 0) x = caret.left;
    scroll_ = {std::clamp(x, 0.0, maxScroll), 0};
  } else {
    // A caret bottom below the box scrolls down by the overflow, and a caret top above it scrolls
    // up to that top; the clamp keeps y within the text.
    const double maxScroll = std::max(0.0, p.height() - size_.height);
    double y = scroll_.dy;
    if (caret.bottom - y > size_.height) y = caret.bottom - size_.height;
    if (caret.top - y < 0) y = caret.top;
    scroll_ = {0, std::clamp(y, 0.0, maxScroll)};
  }
}

size_t RenderEditable::indexAt(Offset local) const {
  Paragraph& p = paragraph();
  // Clamps y to lie within the text, just above its bottom edge, so points above or below the box
  // hit the first or last line.
  const double y = std::clamp(local.dy + scroll_.dy, 0.0, std::max(0.0, p.height() - 0.5));
  return p.indexForOffset({local.dx + scroll_.dx, y});
}

std::optional<size_t> RenderEditable::verticalMove(size_t index, int lines) const {
  Paragraph& p = paragraph();
  const Rect caret = p.caretRect(index);
  // Steps whole caret heights from the caret's vertical centre. A target outside the paragraph,
  // such as moving up from the first line, gives nullopt.
  const double y = caret.center().dy + lines * caret.height();
  if (y < 0 || y >= p.height()) return std::nullopt;
  return p.indexForOffset({caret.left, y});
}

TextRange RenderEditable::visualLine(size_t index) const {
  Paragraph& p = paragraph();
  const std::string& t = config_.text;
  for (const LineMetrics& m : p.lineMetrics()) {
    // The last line also claims the index equal to its end, which no half-open line range would
    // otherwise hold.
    const bool last = m.endIndex >= t.size();
    if (index >= m.startIndex && (index < m.endIndex || last)) {
      size_t end = std::min(m.endIndex, t.size());
      // A hard break ends the range before the newline, so selecting the line leaves the break
      // out.
      if (end > m.startIndex && t[end - 1] == '\n') --end;
      return {m.startIndex, end};
    }
  }
  // Falls back to hard-line bounds when no line metrics hold the index.
  return {text_editing::lineStart(t, index), text_editing::lineEnd(t, index)};
}

Rect RenderEditable::caretRect(size_t index) const {
  return paragraph().caretRect(index).shift({-scroll_.dx, -scroll_.dy});
}

void RenderEditable::paint(PaintingContext& context, Offset offset) {
  Canvas& canvas = context.canvas();
  Paragraph& p = paragraph();
  canvas.save();
  // The caret may sit right of the last glyph; leave it room instead of clipping it.
  canvas.clipRect(Rect::fromLTWH(offset.dx, offset.dy, size_.width, size_.height));
  // Content is drawn shifted by the scroll, so scrolled-out text lands outside the clip.
  const Offset origin{offset.dx - scroll_.dx, offset.dy - scroll_.dy};
  const TextSelection& sel = config_.selection;
  // The highlight is drawn before the text so the glyphs stay on top.
  if (config_.focused && !sel.isCollapsed()) {
    Paint fill;
    fill.color = config_.selectionColor;
    for (const Rect& r : p.selectionRects(sel.start(), sel.end())) {
      canvas.drawRect(r.shift(origin), fill);
    }
  }
  canvas.drawParagraph(p, origin);
  if (!config_.composing.empty()) {
    Paint line;
    line.color = config_.style.color;
    line.strokeWidth = 1;
    line.style = PaintStyle::stroke;
    for (const Rect& r : p.selectionRects(config_.composing.start, config_.composing.end)) {
      // Draws one underline per rectangle, one unit above its bottom, so a composition spanning
      // lines is underlined on each.
      const double y = r.bottom - 1 + origin.dy;
      canvas.drawLine({r.left + origin.dx, y}, {r.right + origin.dx, y}, line);
    }
  }
  if (config_.focused && config_.caretOn && sel.isCollapsed()) {
    const Rect caret = p.caretRect(sel.extent);
    Paint fill;
    fill.color = config_.cursorColor;
    // In paragraph coordinates the box's right edge is width + scroll.dx, so the caret's left is
    // capped there less its width and it stays visible.
    const double left =
        std::min(caret.left, std::max(0.0, size_.width + scroll_.dx - config_.cursorWidth));
    canvas.drawRect(Rect::fromLTWH(left + origin.dx, caret.top + origin.dy, config_.cursorWidth,
                                   caret.height()),
                    fill);
  }
  canvas.restore();
}

// Only the caret must fit; the text can wrap or scroll.
double RenderEditable::computeMinIntrinsicWidth(double) const {
  return config_.cursorWidth;
}

double RenderEditable::computeMaxIntrinsicWidth(double) const {
  Paragraph& p = paragraph();
  return p.maxIntrinsicWidth() + config_.cursorWidth;
}

// Min and max height are the same: both lay out for the given width.
double RenderEditable::computeMinIntrinsicHeight(double w) const {
  return computeMaxIntrinsicHeight(w);
}

double RenderEditable::computeMaxIntrinsicHeight(double w) const {
  // Lays out a copy so measuring does not disturb the cached paragraph's layout at the real width.
  Paragraph copy = paragraph();
  copy.layout(singleLine() || !std::isfinite(w) ? kInfinity
                                                : std::max(0.0, w - config_.cursorWidth));
  return heightFor(copy.height());
}

std::unique_ptr<RenderObject> EditableSurface::createRenderObject(BuildContext&) const {
  // The new box registers itself with the shared handle; the config is applied next and decides
  // the first layout.
  auto box = std::make_unique<RenderEditable>(handle_);
  box->setConfig(config_);
  return box;
}

void EditableSurface::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderEditable&>(ro).setConfig(config_);
}

}  // namespace toolkit::input_detail
