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
    if (config_.runs.size() == 1) {
      paragraph_.emplace(config_.runs.front().text, config_.style);
    } else {
      paragraph_.emplace(config_.runs, config_.style);
    }
  }
  return *paragraph_;
}

void RenderParagraph::performLayout() {
  const BoxConstraints& c = constraints();
  Paragraph& p = ensureParagraph();
  const double maxWidth = config_.softWrap || config_.style.maxLines > 0 ? c.maxWidth : kInfinity;
  p.layout(maxWidth);
  double width = std::ceil(p.longestLine());
  if (maxWidth < kInfinity && width < maxWidth && config_.style.align != TextAlign::left &&
      config_.style.align != TextAlign::start) {
    // Aligned text must be laid out at the box's own width to sit right within it.
    p.layout(width);
  }
  const Size textSize{width, std::ceil(p.height())};
  size_ = c.constrain(textSize);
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
