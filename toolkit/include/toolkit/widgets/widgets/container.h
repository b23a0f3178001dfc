// Container: the usual combination of margin, decoration, size, padding and alignment.
#pragma once

#include <optional>

#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/rendering/alignment.h"
#include "toolkit/widgets/rendering/constraints.h"
#include "toolkit/widgets/rendering/decoration.h"

namespace toolkit {

class Container final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    std::optional<Alignment> alignment{};
    std::optional<EdgeInsets> padding{};
    std::optional<Color> color{};  // shorthand for a decoration with only a colour
    std::optional<BoxDecoration> decoration{};
    std::optional<BoxDecoration> foregroundDecoration{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<BoxConstraints> constraints{};
    std::optional<EdgeInsets> margin{};
    bool clip = false;  // clip the child to the decoration's shape
    WidgetPtr child{};
  };
  explicit Container(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
