#pragma once

// The title line above a tab's or a people list's content: an icon and a text, both in the
// primary colour.

#include <string>

#include "toolkit/widgets/framework/element.h"

namespace app {

class BuildTitle final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    std::string iconName{};  // base name in assets/icons, e.g. "message_icon"
    std::string text{};
  };
  explicit BuildTitle(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
