#pragma once

// Stands where a profile card is still loading: a card of the same shape with a moving sheen
// and two bars where the name and place lines will be. Animates while mounted, so a tree
// showing one never settles.

#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/rendering/edge_insets.h"
#include "widgets/leaf_shape.h"

namespace app {

class LoadingCard final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::BorderRadius shape = kLeafCorners;  // BorderRadius{} for square corners
    toolkit::EdgeInsets margin = toolkit::EdgeInsets::all(9);
  };
  LoadingCard();
  explicit LoadingCard(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
