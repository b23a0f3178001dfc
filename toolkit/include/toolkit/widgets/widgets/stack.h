// Stacks and positioned children; Wrap.
#pragma once

#include <optional>

#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/stack.h"
#include "toolkit/widgets/rendering/wrap.h"

namespace toolkit {

class Stack final : public MultiChildRenderObjectWidget {
 public:
  // The defaults match RenderStack::Config: top-left alignment, loose fit and clipping on.
  struct Props {
    KeyPtr key{};
    Alignment alignment = Alignment::topLeft();  // of children that are not positioned
    StackFit fit = StackFit::loose;
    bool clip = true;
    WidgetList children{};
  };
  // As in the other widgets here, the base reads p.key and p.children before the props member
  // takes p by move.
  explicit Stack(Props p) : MultiChildRenderObjectWidget(p.key, p.children), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

// Places a stack child by its distances from the stack's edges and/or a size.
class Positioned final : public ParentDataWidget {
 public:
  struct Props {
    KeyPtr key{};
    // Every field is optional and empty by default, so any subset of edge distances and sizes can
    // be given.
    std::optional<double> left{}, top{}, right{}, bottom{}, width{}, height{};
    WidgetPtr child{};
  };
  explicit Positioned(Props p) : ParentDataWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  void applyParentData(RenderObject& ro) const override;
  // Fills the stack (all four edges at 0).
  static std::shared_ptr<const Positioned> fill(WidgetPtr child);
};

class Wrap final : public MultiChildRenderObjectWidget {
 public:
  // These fields repeat RenderWrap::Config field for field, in the same order and with the same
  // defaults, plus key and children.
  struct Props {
    KeyPtr key{};
    Axis direction = Axis::horizontal;
    WrapAlignment alignment = WrapAlignment::start;
    double spacing = 0;
    WrapAlignment runAlignment = WrapAlignment::start;
    double runSpacing = 0;
    WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
    WidgetList children{};
  };
  // The children go to the base as a list; the layout options stay in props.
  explicit Wrap(Props p) : MultiChildRenderObjectWidget(p.key, p.children), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

}  // namespace toolkit
