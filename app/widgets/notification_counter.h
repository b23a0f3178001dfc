#pragma once

// An icon with a count of unread items pinned to its top-right corner in a red circle (the
// whole number, however large).

#include "toolkit/widgets/framework/element.h"

namespace app {

class NotificationCounter final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    toolkit::WidgetPtr icon{};
    int count = 0;
  };
  explicit NotificationCounter(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
