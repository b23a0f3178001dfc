#pragma once

// One image of a conversation on a screen of its own: at its natural size, scaled down to the
// window's width when wider, never cropped, scrolling when taller than the window. Shares the
// link as its hero tag with the thumbnail it was opened from.

#include <string>

#include "toolkit/widgets/framework/element.h"

namespace app {

class ShowFullImageScreen final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string imageUrl{};  // an empty or unreachable link shows the broken-image icon
  };
  explicit ShowFullImageScreen(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
