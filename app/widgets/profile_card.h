#pragma once

// One person in the app's people grids: the photo filling the card under a primary-coloured
// tint, name and age and place at the bottom, and the distance from the signed-in user at the
// top. It owns no gestures; the grid cell around it decides what a tap does.

#include <string>

#include "models/user.h"
#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/rendering/decoration.h"
#include "toolkit/widgets/rendering/edge_insets.h"
#include "widgets/leaf_shape.h"

namespace app {

class ProfileCard final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string pageTag{};  // the list the card stands in ("matches", "require_vip")
    User user{};
    toolkit::EdgeInsets cardPadding = toolkit::EdgeInsets::all(9);
    toolkit::BorderRadius cardShape = kLeafCorners;  // BorderRadius{} for square corners
  };
  explicit ProfileCard(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  // Needs UserModel to hold the signed-in user (for the distance).
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
