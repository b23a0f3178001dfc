#include "toolkit/widgets/rendering/paragraph.h"

#include <cmath>

namespace toolkit {

namespace {
bool sameRuns(const std::vector<TextRun>& a, const std::vector<TextRun>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text || !(a[i].style == b[i].style)) return false;
  }
  return true;
}
bool sameStyle(const ParagraphStyle& a, const ParagraphStyle& b) {
  return a.style == b.style && a.align == b.align && a.direction == b.direction &&
         a.maxLines == b.maxLines && a.ellipsis == b.ellipsis;
}
}  // namespace

void RenderParagraph::setConfig(Config c) {
  const bool textChanged = !sameRuns(c.runs, config_.runs) || !sameStyle(c.style, config_.style);
  const bool layoutChanged = textChanged || c.softWrap != config_.softWrap;
  const bool paintChanged = layoutChanged || c.overflow != config_.overflow;
  config_ = std::move(c);
  if (textChanged) paragraph_.reset();
  if (layoutChanged) {
    markNeedsLayout();
  } else if (paintChanged) {
    markNeedsPaint();
  }
}

std::string RenderParagraph::plainText() const {
  std::string s;
  for (const TextRun& r : config_.runs)
    s += r.text;
  return s;
}

Paragraph& RenderParagraph::ensureParagraph() const {
  if (!paragraph_) {
    // The plain-text constructor styles its text with the base style, so it only fits a single
    // run that carries that very style.
    if (config_.runs.size() == 1 && config_.runs.front().style == config_.style.style) {
      paragraph_.emplace(config_.runs.front().text, config_.style);
    } else {
      paragraph_.emplace(config_.runs, config_.style);
    }
  }
  return *paragraph_;
}

namespace {
// Whether the text's lines sit anywhere but at the left edge of the layout width.
bool alignsAwayFromLeft(const ParagraphStyle& s) {
  switch (s.align) {
    case TextAlign::left:
      return false;
    case TextAlign::start:
      return s.direction == TextDirection::rtl;
    case TextAlign::justify:
    case TextAlign::right:
    case TextAlign::center:
    case TextAlign::end:
      return true;
  }
  return true;
}
}  // namespace

void RenderParagraph::performLayout() {
  const BoxConstraints& c = constraints();
  Paragraph& p = ensureParagraph();
  const double maxWidth = config_.softWrap || config_.style.maxLines > 0 ? c.maxWidth : kInfinity;
  p.layout(maxWidth);
  const Size textSize{std::ceil(p.longestLine()), std::ceil(p.height())};
  size_ = c.constrain(textSize);
  // Lines are aligned within the layout width, so aligned text is laid out again at the box's
  // final width (tight or stretched constraints make it wider than the text). That width is at
  // least the longest line, so the line breaks stay as they are.
  if (alignsAwayFromLeft(config_.style) && size_.width >= textSize.width &&
      size_.width != p.maxWidth()) {
    p.layout(size_.width);
  }
  clipsContent_ = config_.overflow != TextOverflow::visible &&
                  (textSize.width > size_.width + 0.5 || textSize.height > size_.height + 0.5 ||
                   p.didExceedMaxLines());
}

void RenderParagraph::paint(PaintingContext& context, Offset offset) {
  if (!paragraph_) return;
  Canvas& canvas = context.canvas();
  if (clipsContent_) {
    canvas.save();
    canvas.clipRect(Rect::fromOffsetSize(offset, size_));
    canvas.drawParagraph(*paragraph_, offset);
    canvas.restore();
  } else {
    canvas.drawParagraph(*paragraph_, offset);
  }
}

double RenderParagraph::computeMinIntrinsicWidth(double) const {
  return std::ceil(ensureParagraph().minIntrinsicWidth());
}
double RenderParagraph::computeMaxIntrinsicWidth(double) const {
  return std::ceil(ensureParagraph().maxIntrinsicWidth());
}
double RenderParagraph::computeMinIntrinsicHeight(double w) const {
  return computeMaxIntrinsicHeight(w);
}
double RenderParagraph::computeMaxIntrinsicHeight(double w) const {
  Paragraph& p = ensureParagraph();
  const double before = p.maxWidth();
  p.layout(config_.softWrap ? w : kInfinity);
  const double h = std::ceil(p.height());
  p.layout(before);
  return h;
}

}  // namespace toolkit
