// A leaf box of a preferred size painted by a callback: the drawing surface of the controls
// that are shapes rather than layouts (switch track, checkbox, slider, progress ring).
#pragma once

#include <functional>
#include <optional>

#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit::controls_detail {

class PaintBox final : public LeafRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    // The size asked for, constrained by the parent; infinite: as large as allowed.
    Size size{};
    std::function<void(Canvas&, Size)> painter{};
  };
  explicit PaintBox(Props p) : LeafRenderObjectWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

// An opaque square hit area is what makes a thin control easy to press; the box is hit
// anywhere inside.
class RenderPaintBox final : public RenderBox {
 public:
  void configure(Size size, std::function<void(Canvas&, Size)> painter);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  void performLayout() override;
  bool hitTestSelf(Offset) override { return true; }
  double computeMinIntrinsicWidth(double) const override { return finite(preferred_.width); }
  double computeMaxIntrinsicWidth(double) const override { return finite(preferred_.width); }
  double computeMinIntrinsicHeight(double) const override { return finite(preferred_.height); }
  double computeMaxIntrinsicHeight(double) const override { return finite(preferred_.height); }

 private:
  static double finite(double v) { return v < kInfinity ? v : 0; }
  Size preferred_{};
  std::function<void(Canvas&, Size)> painter_{};
};

}  // namespace toolkit::controls_detail

namespace toolkit::controls_detail {

// Paints its child, then a translucent overlay in its shape: the press / hover / focus layer
// of ink wells.
class InkOverlay final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Color color = colors::transparent;
    BorderRadius borderRadius{};
    bool circle = false;
    // A circle of this radius around the centre instead of the whole box.
    std::optional<double> radius{};
    WidgetPtr child{};
  };
  explicit InkOverlay(Props p)
      : SingleChildRenderObjectWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit::controls_detail
