/*
 * A shimmering sheen over a child's shape. ShimmerState runs a Ticker that turns elapsed time into
 * a progress value repeating in [0,1) every period. build hands the colours and progress to
 * ShimmerPaint. Its render proxy paints a diagonal gradient band that moves across the box, either
 * straight over a child that fills the box or through the child used as a mask. When disabled, the
 * ticker stops and the highlight equals the base colour, so the sheen is flat.
 */
#include "toolkit/images/shimmer.h"

#include <cmath>
#include <memory>

#include "toolkit/shell/animation.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit {

namespace {

class RenderShimmer final : public RenderProxyBox {
 public:
  void configure(const ShimmerPaint::Props& p) {
    // Repaints only on a real change. As a proxy box, its layout never depends on these values.
    if (p.baseColor == base_ && p.highlightColor == highlight_ && p.progress == progress_) return;
    base_ = p.baseColor;
    highlight_ = p.highlightColor;
    progress_ = p.progress;
    markNeedsPaint();
  }

  void paint(PaintingContext& context, Offset offset) override {
    if (!child_) return;
    Canvas& canvas = context.canvas();
    const Rect box = Rect::fromOffsetSize(offset, size_);
    // The band is a box-width wide and travels from fully left of the box to fully right.
    const double w = std::max(1.0, size_.width);
    // Progress 0 puts the band at [left-w, left], 0.5 at [left, left+w], and 1 just past the right
    // edge. Example: w 200 and progress 0.25 gives start = left-100.
    const double start = box.left - w + progress_ * 2 * w;
    // The end point drops by 30% of the height, which slants the band. The stops put the highlight
    // in the middle.
    const Paint sheen{.shader =
                          LinearGradient{.from = {start, box.top},
                                         .to = {start + w, box.top + size_.height * 0.3},
                                         .stops = {{0.0, base_}, {0.5, highlight_}, {1.0, base_}}}};
    const Offset childOffset = offset + child_->offset();
    // This shortcut applies only when the child says it covers its area opaquely and sits exactly
    // on the box.
    if (child_->paintsOpaqueCover() && child_->offset() == Offset{} && child_->size() == size_) {
      // A shape that fills the box: the sheen fills it, with no layer to mask it through.
      context.paintChildAs(*child_, childOffset, [&] { canvas.drawRect(box, sheen); });
      return;
    }
    // The child gives the shape only: the sheen shows wherever it paints.
    canvas.saveLayerAsMask(box, sheen);
    context.paintChild(*child_, childOffset);
    // Closes the mask layer opened above.
    canvas.restore();
  }

 private:
  Color base_{}, highlight_{};
  double progress_ = 0;
};

class ShimmerState final : public State<Shimmer> {
 public:
  void initState() override {
    // The period is read from the current props on every tick, so a new period applies without
    // restarting the ticker.
    ticker_ = std::make_unique<Ticker>(whenMounted([this](Duration elapsed) {
      const double period = double(
          std::chrono::duration_cast<std::chrono::microseconds>(widget().props.period).count());
      const double t =
          double(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
      // Example: period 1.5 s and elapsed 2.0 s gives 0.5/1.5 ≈ 0.333. A period that is not
      // positive keeps progress at 0.
      setState([&] { progress_ = period > 0 ? std::fmod(t, period) / period : 0; });
    }));
    if (widget().props.enabled) ticker_->start();
  }

  void didUpdateWidget(const Shimmer&) override {
    // The isActive checks keep a ticker that is already running from being started again, or a
    // stopped one from being stopped again.
    if (widget().props.enabled && !ticker_->isActive()) ticker_->start();
    if (!widget().props.enabled && ticker_->isActive()) ticker_->stop();
  }

  // Destroying the ticker here means its callback cannot reach the state after disposal.
  void dispose() override { ticker_.reset(); }

  WidgetPtr build(BuildContext&) override {
    const auto& p = widget().props;
    return make<ShimmerPaint>({.baseColor = p.baseColor,
                               .highlightColor = p.enabled ? p.highlightColor : p.baseColor,
                               .progress = progress_,
                               .child = p.child});
  }

 private:
  std::unique_ptr<Ticker> ticker_;
  double progress_ = 0;
};

}  // namespace

std::unique_ptr<StateBase> Shimmer::createState() const {
  return std::make_unique<ShimmerState>();
}

std::unique_ptr<RenderObject> ShimmerPaint::createRenderObject(BuildContext& context) const {
  auto r = std::make_unique<RenderShimmer>();
  updateRenderObject(context, *r);
  return r;
}

void ShimmerPaint::updateRenderObject(BuildContext&, RenderObject& ro) const {
  static_cast<RenderShimmer&>(ro).configure(props);
}

}  // namespace toolkit
