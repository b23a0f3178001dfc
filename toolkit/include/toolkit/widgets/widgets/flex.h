// Rows, columns and their flexible children.
#pragma once

#include "toolkit/widgets/framework/render_object_widget.h"
#include "toolkit/widgets/rendering/flex.h"

namespace toolkit {

// Props shared by Row and Column.
struct LinearLayoutProps {
  // Row and Column both use these props, and they have no direction field, so neither widget takes
  // its axis from its props.
  KeyPtr key{};
  MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
  MainAxisSize mainAxisSize = MainAxisSize::max;
  CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
  double spacing = 0;  // fixed gap between children
  WidgetList children{};
};

// Flex is the general form: its direction is a prop, and its other fields keep the same defaults
// as LinearLayoutProps.
class Flex final : public MultiChildRenderObjectWidget {
 public:
  struct Props {
    KeyPtr key{};
    Axis direction = Axis::horizontal;
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
    MainAxisSize mainAxisSize = MainAxisSize::max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    double spacing = 0;
    WidgetList children{};
  };
  // Base classes are initialized before members whatever the order in the list, so the base reads
  // p.key and p.children before props takes p by move.
  explicit Flex(Props p) : MultiChildRenderObjectWidget(p.key, p.children), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

class Row final : public MultiChildRenderObjectWidget {
 public:
  using Props = LinearLayoutProps;
  // Same pattern as Flex: the base gets the key and children, and the whole props struct is kept
  // as well.
  explicit Row(Props p) : MultiChildRenderObjectWidget(p.key, p.children), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

class Column final : public MultiChildRenderObjectWidget {
 public:
  using Props = LinearLayoutProps;
  explicit Column(Props p) : MultiChildRenderObjectWidget(p.key, p.children), props(std::move(p)) {}
  const Props props;
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& ro) const override;
};

// A child of a row or column that takes a share of the free space (at most, when loose).
class Flexible final : public ParentDataWidget {
 public:
  struct Props {
    KeyPtr key{};
    // A flexible child defaults to weight 1 and a loose fit; unlike Expanded, the fit can be
    // chosen here.
    int flex = 1;
    FlexFit fit = FlexFit::loose;
    WidgetPtr child{};
  };
  explicit Flexible(Props p) : ParentDataWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  void applyParentData(RenderObject& ro) const override;
};

// A flexible child that must fill its share.
class Expanded final : public ParentDataWidget {
 public:
  // There is no fit field here, unlike Flexible, so a caller cannot ask Expanded for a loose fit.
  struct Props {
    KeyPtr key{};
    int flex = 1;
    WidgetPtr child{};
  };
  explicit Expanded(Props p) : ParentDataWidget(p.key, p.child), props(std::move(p)) {}
  const Props props;
  void applyParentData(RenderObject& ro) const override;
};

// Empty space taking a share of a row or column.
class Spacer final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    int flex = 1;
  };
  // The default constructor leaves the key null and value-initializes props, so flex is 1, the
  // same as Spacer({}).
  Spacer() : StatelessWidget(nullptr), props() {}
  explicit Spacer(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  // The built widget is what takes the share; Spacer itself holds no render object.
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
