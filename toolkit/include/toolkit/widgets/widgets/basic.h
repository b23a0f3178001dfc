// Single-child layout and effect widgets: padding, alignment, sizing, opacity, decoration,
// clips.
#pragma once

#include <optional>

#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/flex.h"
#include "toolkit/widgets/rendering/proxy_box.h"

namespace toolkit {

// Declares the constructor and render-object hooks every single-child widget here shares.
#define TOOLKIT_SINGLE_CHILD_WIDGET(Name)                                                        \
 public:                                                                                         \
  explicit Name(Props p) : SingleChildRenderObjectWidget(p.key, p.child), props(std::move(p)) {} \
  const Props props;                                                                             \
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;        \
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;

class Padding final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    EdgeInsets padding{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(Padding)
};

// Aligns its child within itself; with a factor, its size is the child's times the factor.
class Align final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Alignment alignment = Alignment::center();
    std::optional<double> widthFactor{};
    std::optional<double> heightFactor{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(Align)
};

class Center final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<double> widthFactor{};
    std::optional<double> heightFactor{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(Center)
};

// A box of a fixed width and/or height (unset: the child's, within the parent's constraints).
class SizedBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<double> width{};
    std::optional<double> height{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(SizedBox)

  // Zero size (a placeholder that takes no room).
  static std::shared_ptr<const SizedBox> shrink(WidgetPtr child = nullptr);
  // As large as the parent allows.
  static std::shared_ptr<const SizedBox> expand(WidgetPtr child = nullptr);
  static std::shared_ptr<const SizedBox> square(double side, WidgetPtr child = nullptr);
};

class ConstrainedBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    BoxConstraints constraints{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(ConstrainedBox)
};

// Limits the child only in axes where the parent gives no bound.
class LimitedBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    double maxWidth = kInfinity;
    double maxHeight = kInfinity;
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(LimitedBox)
};

class AspectRatio final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    double aspectRatio = 1;  // width / height
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(AspectRatio)
};

class FittedBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    BoxFit fit = BoxFit::contain;
    Alignment alignment = Alignment::center();
    bool clip = false;
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(FittedBox)
};

// Lets the child take its natural size (in the given axis, or both), then aligns it.
class UnconstrainedBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<Axis> constrainedAxis{};  // the axis that keeps the parent's constraints
    Alignment alignment = Alignment::center();
    bool clip = false;
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(UnconstrainedBox)
};

// As big as the parent allows; lays the child out with its own limits, possibly overflowing.
class OverflowBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Alignment alignment = Alignment::center();
    std::optional<double> minWidth{}, maxWidth{}, minHeight{}, maxHeight{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(OverflowBox)
};

class Opacity final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    double opacity = 1;
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(Opacity)
};

// Keeps the child (and its state) alive but lays it out without painting, hit testing or
// taking space.
class Offstage final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    bool offstage = true;
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(Offstage)
};

class ColoredBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Color color{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(ColoredBox)
};

class DecoratedBox final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    BoxDecoration decoration{};
    DecorationPosition position = DecorationPosition::background;
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(DecoratedBox)
};

class ClipRect final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(ClipRect)
};

class ClipRRect final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    BorderRadius borderRadius{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(ClipRRect)
};

class ClipOval final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(ClipOval)
};

class IntrinsicWidth final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(IntrinsicWidth)
};

class IntrinsicHeight final : public SingleChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    WidgetPtr child{};
  };
  TOOLKIT_SINGLE_CHILD_WIDGET(IntrinsicHeight)
};

// Shows the child, or `replacement` (default: nothing) when not visible. maintainState keeps
// the hidden child's state (offstage); maintainSize also keeps its space (transparent, inert).
class Visibility final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    bool visible = true;
    WidgetPtr replacement{};
    bool maintainState = false;
    bool maintainSize = false;
    WidgetPtr child{};
  };
  explicit Visibility(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

// The red box shown in place of a widget whose build threw.
class ErrorBox final : public LeafRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::string message{};
  };
  explicit ErrorBox(Props p) : LeafRenderObjectWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
};

}  // namespace toolkit

#undef TOOLKIT_SINGLE_CHILD_WIDGET
