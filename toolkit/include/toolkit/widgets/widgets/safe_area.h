// SafeArea: pads its child clear of the window's system insets.
#pragma once

#include "toolkit/widgets/framework/element.h"
#include "toolkit/widgets/rendering/edge_insets.h"

namespace toolkit {

class SafeArea final : public StatelessWidget {
 public:
  struct Props {
    KeyPtr key{};
    bool left = true;
    bool top = true;
    bool right = true;
    bool bottom = true;
    EdgeInsets minimum{};  // at least this much padding on each side
    WidgetPtr child{};
  };
  explicit SafeArea(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  // Pads by the media padding and tells descendants that padding is used up.
  WidgetPtr build(BuildContext& context) const override;
};

}  // namespace toolkit
