#pragma once

// The profile tab's card that leads out of the app: about, share, rate, privacy policy and
// terms of service. A link that fails is reported with its row's reason and shown to nobody.

#include "helpers/app_helper.h"
#include "toolkit/widgets/framework/element.h"

namespace app {

class AppSectionCard final : public toolkit::StatelessWidget {
 public:
  struct Props {
    toolkit::KeyPtr key{};
    AppHelper appHelper{};
  };
  explicit AppSectionCard(Props p) : StatelessWidget(p.key), props(std::move(p)) {}
  const Props props;
  toolkit::WidgetPtr build(toolkit::BuildContext& context) const override;
};

}  // namespace app
