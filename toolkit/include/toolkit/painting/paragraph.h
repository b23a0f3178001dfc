// A laid-out block of text: built and laid out once (Pango), painted many times.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/painting/geometry.h"
#include "toolkit/painting/text_style.h"

namespace toolkit {

// A run of text with its own style, for rich text.
struct TextRun {
  std::string text{};  // UTF-8
  TextStyle style{};
};

struct ParagraphStyle {
  TextStyle style{};  // base style; also gives the caret height of an empty paragraph
  TextAlign align = TextAlign::start;
  TextDirection direction = TextDirection::ltr;
  int maxLines = 0;      // 0: unlimited
  bool ellipsis = true;  // with maxLines, ends the last kept line with "…"; otherwise cuts there
};

struct LineMetrics {
  double left = 0;  // of the line's ink-free (logical) box, from the paragraph's left edge
  double top = 0;
  double width = 0;
  double height = 0;
  double baseline = 0;  // from the paragraph's top
  double ascent = 0;
  double descent = 0;
  size_t startIndex = 0;  // UTF-8 byte range of the line in text()
  size_t endIndex = 0;
};

// Not thread-safe: create, lay out and paint on the main thread (it uses the shared font context).
// Cheap to copy: copies share their layouts. Layouts are kept in a small shared cache keyed by
// text, styles and width, so rebuilding an unchanged paragraph does not shape its text again.
class Paragraph {
 public:
  Paragraph(std::string text, ParagraphStyle style);
  Paragraph(std::vector<TextRun> runs, ParagraphStyle style);
  Paragraph(const Paragraph&);
  Paragraph& operator=(const Paragraph&);
  Paragraph(Paragraph&&) noexcept;
  Paragraph& operator=(Paragraph&&) noexcept;
  ~Paragraph();

  // Lays the text out in the given width (kInfinity: no wrapping). Cheap when the width is
  // unchanged. Metrics below are of the latest layout; a new paragraph starts laid out at
  // kInfinity.
  void layout(double maxWidth);

  const std::string& text() const;
  const ParagraphStyle& style() const;

  double maxWidth() const;
  // The layout width: maxWidth when finite, otherwise the longest line.
  double width() const;
  double height() const;
  double longestLine() const;
  // Width of the text on one line, and of its longest unbreakable piece (for intrinsic sizing).
  double maxIntrinsicWidth() const;
  double minIntrinsicWidth() const;
  int lineCount() const;  // lines shown (capped by maxLines)
  bool didExceedMaxLines() const;
  double alphabeticBaseline() const;  // of the first line, from the top
  std::vector<LineMetrics> lineMetrics() const;
  // Characters no available font could show (drawn as boxes); 0 when everything is covered.
  int unknownGlyphCount() const;

  // UTF-8 byte index of the caret position nearest to a point in paragraph coordinates.
  size_t indexForOffset(Offset point) const;
  // Caret at a byte index (clamped to the text; snapped to a character boundary): a zero-width
  // rectangle spanning the line height.
  Rect caretRect(size_t index) const;
  // Rectangles covering the byte range [start, end), one or more per line.
  std::vector<Rect> selectionRects(size_t start, size_t end) const;

  struct Content;
  struct Impl;
  // The layout at the current width, for the canvas.
  const Impl& impl() const;

 private:
  std::shared_ptr<const Content> content_;
  double maxWidth_ = kInfinity;
  mutable std::shared_ptr<Impl> impl_;  // laid out at maxWidth_ once asked for
};

// Layouts held by the shared paragraph cache (for benchmarks and tests).
size_t paragraphCacheSize();

}  // namespace toolkit
