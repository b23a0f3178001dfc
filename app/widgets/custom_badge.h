#pragma once

// A small primary-coloured pill holding an optional icon and a white text (a distance, "new").

#include <string>

#include "toolkit/widgets/framework/element.h"

namespace app {

class CustomBadge final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::WidgetPtr icon{};  // optional; shown before the text with a 5-pixel gap
    std::string text{};
  };
  explicit CustomBadge(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
