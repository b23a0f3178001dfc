// Paints a field's fill and border around its child: an outline with rounded corners and a gap
// in the top edge for the floating label, an underline, or nothing. Private to the input layer.
#pragma once

#include <optional>

#include "toolkit/shell/theme.h"
#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/box.h"

namespace toolkit::input_detail {

struct InputBorderPaint {
  InputBorderStyle style{};
  Color color = colors::black;
  std::optional<Color> fill{};
  double gapStart = 0;  // from the left edge; gapWidth 0: no gap
  double gapWidth = 0;
  bool operator==(const InputBorderPaint&) const = default;
};

class RenderInputBorder final : public RenderProxyBox {
 public:
  void setPaint(InputBorderPaint p);
  void paint(PaintingContext& context, Offset offset) override;

 protected:
  bool hitTestSelf(Offset) override { return true; }

 private:
  InputBorderPaint paint_{};
};

class InputBorderBox final : public SingleChildRenderObjectWidget {
 public:
  InputBorderBox(InputBorderPaint paint, WidgetPtr child)
      : SingleChildRenderObjectWidget(nullptr, std::move(child)), paint_(paint) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;

 private:
  InputBorderPaint paint_;
};

}  // namespace toolkit::input_detail
