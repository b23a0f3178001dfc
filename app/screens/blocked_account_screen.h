#pragma once

// The page of a blocked account: why, whom to write to, and a way out by signing out.

#include "toolkit/widgets/framework/element.h"

namespace app {

class BlockedAccountScreen final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit BlockedAccountScreen(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
