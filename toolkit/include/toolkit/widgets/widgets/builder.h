// Builders: a build callback in place of a widget class, and one that depends on the
// constraints of its place.
#pragma once

#include <functional>

#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/constraints.h"

namespace toolkit {

// Gives a context below the widgets built so far (e.g. to look up a scope created above).
class Builder final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::function<WidgetPtr(BuildContext&)> builder{};
  };
  explicit Builder(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override { return props.builder(context); }
};

// Builds its child during layout, from the constraints it is given. Rebuilt when the
// constraints change, when it is given a new widget, or when a dependency notifies.
class LayoutBuilder final : public RenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::function<WidgetPtr(BuildContext&, const BoxConstraints&)> builder{};
  };
  explicit LayoutBuilder(Props p) : RenderObjectWidget(p.key), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<Element> createElement() const override;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
};

}  // namespace toolkit
