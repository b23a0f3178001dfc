#pragma once

// The fifth home tab: the signed-in user's account cards, top to bottom, rebuilt whenever
// UserModel notifies.

#include "toolkit/widgets/framework/element.h"

namespace app {

class ProfileTab final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit ProfileTab(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
