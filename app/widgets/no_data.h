#pragma once

// The empty state of a list: a large icon in the primary colour over a short text, centred.

#include <string>

#include "toolkit/widgets/framework/element.h"

namespace app {

class NoData final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string iconName{};  // base name in assets/icons, e.g. "heart_icon"
    std::string text{};
  };
  explicit NoData(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
