#pragma once

// The forced-update page: a newer version is required, with the store badge to get it.

#include "toolkit/widgets/framework/element.h"

namespace app {

class UpdateAppScreen final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key;
  };
  explicit UpdateAppScreen(Props p = {}) : StatelessWidget(p.key) {}
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
