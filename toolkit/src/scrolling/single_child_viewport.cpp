/*
 * Scrolls a single child. The child is laid out unbounded along the axis, and the viewport takes
 * its constrained size and reports viewport and overflow to the ScrollPosition. Painting and hit
 * testing shift the child by the position's offset, mirrored when reversed. Offset changes only
 * repaint, while changes of axis, reverse or position relayout.
 */
#include "viewport.h"

namespace toolkit::scrolling_detail {

namespace {

// Lays the child out unbounded along the axis and shows the part at the position's offset.
class RenderSingleChildViewport final : public RenderProxyBox {
 public:
  ~RenderSingleChildViewport() override { listen(nullptr); }

  void configure(Axis axis, bool reverse, std::shared_ptr<ScrollPosition> position) {
    if (axis != axis_ || reverse != reverse_) {
      axis_ = axis;
      reverse_ = reverse;
      markNeedsLayout();
    }
    listen(std::move(position));
  }

  void paint(PaintingContext& context, Offset offset) override {
    if (!child_) return;
    Canvas& canvas = context.canvas();
    // Clips only when the child overflows the viewport along the axis.
    const bool clip = mainOf(axis_, child_->size()) > mainOf(axis_, size_);
    if (clip) {
      canvas.save();
      canvas.clipRect(Rect::fromOffsetSize(offset, size_));
    }
    context.paintChild(*child_, offset + childPaintOffset(*child_));
    if (clip) {
      context.claimClip();
      canvas.restore();
    }
  }

 protected:
  void performLayout() override {
    if (!child_) {
      size_ = constraints().smallest();
      // With no child, reports no viewport and no scroll range.
      if (position_) position_->applyDimensions(0, 0, 0);
      return;
    }
    const BoxConstraints& c = constraints();
    // The cross axis follows the incoming constraints; the main axis is unbounded so the child
    // takes its full length.
    const BoxConstraints childC = axis_ == Axis::vertical
                                      ? BoxConstraints{c.minWidth, c.maxWidth, 0, kInfinity}
                                      : BoxConstraints{0, kInfinity, c.minHeight, c.maxHeight};
    child_->layout(childC, true);
    size_ = c.constrain(child_->size());
    if (position_) {
      const double viewport = mainOf(axis_, size_);
      // Max extent is the overflow: a child 1000 tall in a 400 viewport scrolls from 0 to 600.
      position_->applyDimensions(viewport, 0,
                                 std::max(0.0, mainOf(axis_, child_->size()) - viewport));
    }
  }

  Offset childPaintOffset(const RenderBox& child) const override {
    const double pixels = position_ ? position_->pixels() : 0;
    double main = -pixels;
    // Reversed: offset 0 shows the child's far end at the far edge.
    if (reverse_) main = pixels - (mainOf(axis_, child.size()) - mainOf(axis_, size_));
    return offsetOf(axis_, main, 0);
  }

  bool hitTestChildren(HitTestResult& result, Offset position) override {
    if (!child_ || !Rect::fromOffsetSize({}, size_).contains(position)) return false;
    // Moves positions into the child's space by the same offset used to paint it.
    return child_->hitTest(result, position - childPaintOffset(*child_));
  }

 private:
  void listen(std::shared_ptr<ScrollPosition> p) {
    if (p == position_) return;
    if (position_) position_->removeListener(listenerId_);
    position_ = std::move(p);
    // An offset change only shifts the child, so a repaint is enough.
    if (position_) listenerId_ = position_->addListener([this] { markNeedsPaint(); });
    markNeedsLayout();
  }

  Axis axis_ = Axis::vertical;
  bool reverse_ = false;
  std::shared_ptr<ScrollPosition> position_{};
  ChangeNotifier::ListenerId listenerId_ = 0;
};

}  // namespace

std::unique_ptr<RenderObject> SingleChildViewport::createRenderObject(BuildContext&) const {
  auto ro = std::make_unique<RenderSingleChildViewport>();
  ro->configure(props.axis, props.reverse, props.position);
  return ro;
}

void SingleChildViewport::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderSingleChildViewport&>(ro).configure(props.axis, props.reverse, props.position);
}

}  // namespace toolkit::scrolling_detail
